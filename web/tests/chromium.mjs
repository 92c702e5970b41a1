// Debian's headless Chromium as the browser tests launch it, through playwright-core (never a
// downloaded browser), and a wait for a state of one of its pages.
import { chromium } from 'playwright-core';

const CHROMIUM = '/usr/bin/chromium';
// Chromium reaches for Google's hosts without these; the network here is closed.
const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// Launches headless Chromium; its close removes the fresh profile it was launched with.
export function launchChromium() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
}

// Waits until the function is true in the page, looking as often as polling says (milliseconds, or
// 'raf': at each animation frame), for timeoutMs at most; a failure names the state that never
// came and what the page said.
export async function waitFor(page, state, fn, arg, { timeoutMs, polling }) {
  try {
    await page.waitForFunction(fn, arg, { timeout: timeoutMs, polling });
  } catch (e) {
    const said = await page.evaluate(() => document.body.innerText.replace(/\s+/g, ' ').trim()).catch(() => '?');
    throw new Error(`${state} never came within ${timeoutMs} ms (${e.message.split('\n')[0]}); the page says: ${said}`);
  }
}
