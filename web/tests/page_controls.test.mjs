// The program pages' on-screen controls and gamepad in headless Chromium: on a touch screen each
// page shows its game's controls as packaging/keys.txt lists them, in the window and clear of the
// canvas, held sideways and upright, and a desktop shows none; a finger on a control is its key
// held on the canvas (several at once) until the finger is lifted, slides off, is cancelled or the
// page is hidden, and the canvas keeps the focus; a pad's left stick and Back are keys as well.
//   ARCADE_WEB_BUILD=build-web node --test web/tests/page_controls.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchChromium, waitFor as waitInPage } from './chromium.mjs';
import { serveSite } from '../serve.mjs';
import { PAD_BUTTONS, TouchScreen, addScriptedPad, connectPad, setPad } from './touch_and_pad.mjs';

// The longest wait for any one state of a page (its program's start included).
const WAIT_MS = 30000;
const PHONE = { hasTouch: true, isMobile: true };
// The windows the controls are laid out in: a phone held sideways and upright.
const PHONE_VIEWPORTS = [{ width: 844, height: 390 }, { width: 390, height: 844 }];
const DESKTOP_VIEWPORT = { width: 1000, height: 700 };
// The thumb that holds the controls of each place keys.txt names.
const THUMB_OF = { left: 'left-thumb', right: 'right-thumb', top: 'right-thumb' };
// The program whose controls and pad are tried, two of its controls, and the standard pad's left
// stick's horizontal axis.
const TRIED_PROGRAM = 'turret';
const FIRST_CODE = 'ArrowLeft';
const SECOND_CODE = 'Space';
const LEFT_STICK_X = 0;
// The key a keyboard gives with each code the tests press.
const KEY_OF = { ArrowLeft: 'ArrowLeft', Space: ' ', Escape: 'Escape' };

const build = process.env.ARCADE_WEB_BUILD;
assert.ok(build, 'ARCADE_WEB_BUILD must name the web build whose site is checked');
const site = join(build, 'site');
const source = new URL('../../packaging/', import.meta.url);

// The programs and their games, as the build's list names them.
const programs = readFileSync(new URL('programs.txt', source), 'utf8').split('\n')
  .filter((line) => line.trim() && !line.startsWith('#'))
  .map((line) => { const [program, game] = line.trim().split(/\s+/); return { program, game }; });

// Each game's controls and touch on the canvas from packaging/keys.txt.
const keys = readKeys(readFileSync(new URL('keys.txt', source), 'utf8'));

// Reads keys.txt: for each game its controls ({code, label, thumb, pad}) and how a touch on its
// canvas counts ("aim", "point" or undefined). Each line that is not a comment is
// "game | controls | item", the controls "-", "canvas HOW" or "CODE LABEL THUMB PAD, ...".
function readKeys(text) {
  const games = {};
  for (const line of text.split('\n')) {
    if (!line.trim() || line.startsWith('#')) continue;
    const [game, controls] = line.split('|').map((field) => field.trim());
    const g = (games[game] ||= { controls: [], canvasTouch: undefined });
    if (controls === '-') continue;
    if (controls.startsWith('canvas ')) {
      g.canvasTouch = controls.split(/\s+/)[1];
      continue;
    }
    for (const control of controls.split(',')) {
      const [code, label, thumb, pad] = control.trim().split(/\s+/);
      g.controls.push({ code, label, thumb: THUMB_OF[thumb], pad });
    }
  }
  return games;
}

let browser = null;
let served = null;

before(async () => {
  served = await serveSite(site, 0);
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  if (served) served.server.close();
});

// Waits until the function is true in the page, failing with the state that never came.
function waitFor(page, state, fn, arg) {
  return waitInPage(page, state, fn, arg, { timeoutMs: WAIT_MS, polling: 20 });
}

// In the page before its scripts: every keydown and keyup that reaches the canvas, as
// "type code key", on window.keysSeen.
function recordCanvasKeys() {
  window.keysSeen = [];
  for (const type of ['keydown', 'keyup']) {
    document.addEventListener(type, (e) => {
      if (e.target && e.target.id === 'screen') window.keysSeen.push(`${type} ${e.code} ${e.key}`);
    }, true);
  }
}

// Opens the program's page in a fresh context with the options, and waits until its program runs.
async function openProgram(program, options, { pad = false } = {}) {
  const context = await browser.newContext({ serviceWorkers: 'block', ...options });
  const page = await context.newPage();
  await page.addInitScript(recordCanvasKeys);
  if (pad) await addScriptedPad(page);
  await page.goto(`${served.url}${program}.html`, { waitUntil: 'domcontentloaded', timeout: WAIT_MS });
  await waitFor(page, `${program} running`, () => window.Module && Module.calledRun === true);
  if (pad) await connectPad(page);
  return { context, page };
}

// The page's controls: code, label, data-pad, the thumb that holds it, whether it is shown, and
// its box; with the canvas's box and the window's size.
function controlsOf(page) {
  return page.evaluate(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
    return {
      touch: document.documentElement.classList.contains('touch'),
      canvasTouch: document.body.dataset.canvasTouch,
      canvas: box(document.getElementById('screen')),
      width: document.documentElement.clientWidth,
      height: document.documentElement.clientHeight,
      controls: Array.from(document.querySelectorAll('#stage .control')).map((c) => ({
        code: c.dataset.code, label: c.textContent.trim(), pad: c.dataset.pad,
        thumb: c.closest('.thumb') ? c.closest('.thumb').id : '', shown: c.getClientRects().length > 0, box: box(c),
      })),
    };
  });
}

// True when two boxes overlap.
function overlap(a, b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

for (const viewport of PHONE_VIEWPORTS) {
  test(`a phone's window of ${viewport.width}x${viewport.height}: each page shows its game's controls, in the window and off the canvas`, async () => {
    for (const { program, game } of programs) {
      const { context, page } = await openProgram(program, { viewport, ...PHONE });
      try {
        const m = await controlsOf(page);
        const at = `${program}.html in ${viewport.width}x${viewport.height}`;
        assert.ok(m.touch, `${at}: the html element has no class "touch" on a touch screen`);
        assert.equal(m.canvasTouch, keys[game].canvasTouch, `${at}: the body's data-canvas-touch`);
        const listed = (list) => list.map(({ code, label, thumb, pad }) => `${code} "${label}" in ${thumb}, pad ${pad}`).sort();
        assert.deepEqual(listed(m.controls), listed(keys[game].controls),
          `${at}: the controls are not those keys.txt lists for ${game}`);
        for (const c of m.controls) {
          const where = `${at}: the control of ${c.code} ${JSON.stringify(c.box)}`;
          assert.ok(c.shown, `${where} is not shown`);
          assert.ok(c.box.left >= 0 && c.box.top >= 0 && c.box.right <= m.width && c.box.bottom <= m.height,
            `${where} is not wholly in the window of ${m.width}x${m.height}`);
          assert.ok(!overlap(c.box, m.canvas), `${where} lies over the canvas ${JSON.stringify(m.canvas)}`);
        }
      } finally {
        await context.close();
      }
    }
  });
}

test('a desktop without touch shows no control on any page', async () => {
  for (const { program } of programs) {
    const { context, page } = await openProgram(program, { viewport: DESKTOP_VIEWPORT });
    try {
      const m = await controlsOf(page);
      assert.ok(!m.touch, `${program}.html: the html element has the class "touch" without a touch screen`);
      assert.deepEqual(m.controls.filter((c) => c.shown).map((c) => c.code), [], `${program}.html shows controls on a desktop`);
    } finally {
      await context.close();
    }
  }
});

// The middle of the control of the code, in CSS pixels.
async function middleOf(page, code) {
  return page.evaluate((c) => {
    const r = document.querySelector(`#stage .control[data-code="${c}"]`).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, code);
}

// Tells the page that it is hidden, as a browser does when its tab goes to the back.
function hidePage(page) {
  return page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

// The ways a finger's key is let go: what is done to the finger (put on the control of
// FIRST_CODE) or to the page.
const LET_GOS = [
  { name: 'the finger lifted', lose: (page, touch) => touch.up(FIRST_CODE) },
  { name: 'the finger sliding off the control onto the canvas', lose: async (page, touch) => {
    const c = await page.evaluate(() => { const r = document.getElementById('screen').getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; });
    await touch.at(FIRST_CODE, c.x, c.y);
  } },
  { name: 'the touch cancelled', lose: (page, touch) => touch.cancel() },
  { name: 'the page hidden', lose: (page) => hidePage(page) },
];

// The id of the element that has the focus.
function focused(page) {
  return page.evaluate(() => document.activeElement && document.activeElement.id);
}

// The keys the canvas saw since the last call.
async function keysSince(page) {
  return page.evaluate(() => window.keysSeen.splice(0));
}

// Waits until the canvas has seen the key event, "type code".
function waitForKey(page, state, event) {
  return waitFor(page, state, (ev) => window.keysSeen.some((k) => k.startsWith(ev + ' ')), event);
}

test(`${TRIED_PROGRAM}'s page on a phone: two fingers on two controls hold both keys, with the canvas keeping the focus`, async () => {
  const { context, page } = await openProgram(TRIED_PROGRAM, { viewport: PHONE_VIEWPORTS[0], ...PHONE });
  try {
    const touch = new TouchScreen(await context.newCDPSession(page));
    for (const code of [FIRST_CODE, SECOND_CODE]) {
      const m = await middleOf(page, code);
      await touch.at(code, m.x, m.y);
    }
    await waitForKey(page, `the keydown of ${SECOND_CODE}`, `keydown ${SECOND_CODE}`);
    await waitFor(page, 'both controls marked held', () => document.querySelectorAll('#stage .control.held').length === 2);
    assert.deepEqual(await keysSince(page), [FIRST_CODE, SECOND_CODE].map((c) => `keydown ${c} ${KEY_OF[c]}`),
      'two fingers down did not give both keydowns, and only them');
    assert.equal(await focused(page), 'screen', 'the canvas lost the focus to a control');
  } finally {
    await context.close();
  }
});

for (const { name, lose } of LET_GOS) {
  test(`${TRIED_PROGRAM}'s page on a phone: a control's key is let go with ${name}`, async () => {
    const { context, page } = await openProgram(TRIED_PROGRAM, { viewport: PHONE_VIEWPORTS[0], ...PHONE });
    try {
      const touch = new TouchScreen(await context.newCDPSession(page));
      const m = await middleOf(page, FIRST_CODE);
      await touch.at(FIRST_CODE, m.x, m.y);
      await waitForKey(page, `the keydown of ${FIRST_CODE}`, `keydown ${FIRST_CODE}`);
      await lose(page, touch);
      await waitForKey(page, `the keyup of ${FIRST_CODE} after ${name}`, `keyup ${FIRST_CODE}`);
      await waitFor(page, `the control no longer marked held after ${name}`, () => !document.querySelector('#stage .control.held'));
      assert.deepEqual(await keysSince(page), [`keydown ${FIRST_CODE} ${KEY_OF[FIRST_CODE]}`, `keyup ${FIRST_CODE} ${KEY_OF[FIRST_CODE]}`],
        `the canvas did not see one keydown and one keyup with ${name}`);
      assert.equal(await focused(page), 'screen', `the canvas lost the focus to a control with ${name}`);
    } finally {
      await context.close();
    }
  });
}

// The pad's moves tried, each from the pad at rest, the key each gives, and whether its keyup is
// awaited when it is let go (Escape ends the program instead).
const PAD_MOVES = [
  { name: 'the left stick pushed left', kind: 'axis', n: LEFT_STICK_X, value: -1, code: 'ArrowLeft', up: true },
  { name: 'Back', kind: 'button', n: PAD_BUTTONS.back, value: 1, code: 'Escape', up: false },
];

for (const { name, kind, n, value, code, up } of PAD_MOVES) {
  test(`${TRIED_PROGRAM}'s page on a desktop with a pad: ${name} gives ${code}${up ? ', held until it is let go' : ''}`, async () => {
    const { context, page } = await openProgram(TRIED_PROGRAM, { viewport: DESKTOP_VIEWPORT }, { pad: true });
    try {
      await setPad(page, kind, n, value);
      await waitForKey(page, `the keydown of ${code} on ${name}`, `keydown ${code}`);
      const down = `keydown ${code} ${KEY_OF[code]}`;
      if (!up) {
        // The program's end lets go of what the page holds: a keyup may follow.
        assert.deepEqual((await keysSince(page)).filter((k) => k.startsWith('keydown')), [down],
          `the canvas did not see just one keydown, of ${code}, from ${name}`);
        return;
      }
      await setPad(page, kind, n, 0);
      await waitForKey(page, `the keyup of ${code} once ${name} was let go`, `keyup ${code}`);
      assert.deepEqual(await keysSince(page), [down, `keyup ${code} ${KEY_OF[code]}`],
        `the canvas did not see one keydown and one keyup of ${code} from ${name}`);
    } finally {
      await context.close();
    }
  });
}
