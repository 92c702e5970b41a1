// Debian's headless Chromium as the browser tests launch it, through playwright-core (never a
// downloaded browser).
import { chromium } from 'playwright-core';

const CHROMIUM = '/usr/bin/chromium';
// Chromium reaches for Google's hosts without these; the network here is closed.
const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// Launches headless Chromium; its close removes the fresh profile it was launched with.
export function launchChromium() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
}
