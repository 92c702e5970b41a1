// The program pages' on-screen controls, keyboard, pointer and gamepads, in one browser engine
// (ARCADE_BROWSER: chromium, the default, firefox or webkit, through engines.mjs): on a touch
// screen each page shows its game's controls as packaging/keys.txt lists them, in the window and
// clear of the canvas, held sideways and upright, and a desktop shows none; a finger on a control
// is its key held on the canvas (several at once) until the finger is lifted, slides off, is
// cancelled, or the page is hidden, blurred or its canvas loses the focus, and the canvas keeps
// the focus; a finger sliding onto another control holds that one, not one the layout brought
// under it; a key held by two holders (two
// fingers, a finger and the keyboard) is let go when the last lets go; a cancelled finger on the
// arena's canvas lets go of the mouse button; a pad's left stick and Back are keys as well, its
// stick not flickering near its threshold, each pad's right stick with its own dead zone on each
// axis, a pad gone letting go of what it held, and a pad without the standard mapping named.
//   ARCADE_WEB_BUILD=build-web [ARCADE_BROWSER=firefox] node --test web/tests/page_controls.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { HeadScripts, launchEngine, within } from './engines.mjs';
import { serveSite } from '../serve.mjs';
import { PAD_AXES, PAD_BUTTONS, PAD_TRIGGER, addScriptedPad, connectPad, disconnectPad, setPad } from './touch_and_pad.mjs';

const ENGINE = process.env.ARCADE_BROWSER || 'chromium';
// What an engine cannot do of these tests, and why: the tests that need it are skipped there.
const CANNOT = {
  firefox: { cancel: 'WebDriver BiDi has no touchcancel' },
  webkit: { narrow: 'MiniBrowser\'s window is never narrower than 447 px' },
};
// The longest wait for any one state of a page (its program's start included), and how often the
// page is looked at meanwhile.
const WAIT_MS = 30000;
const POLL_MS = 20;
// The windows the controls are laid out in: a phone held sideways and upright (narrow).
const PHONE_VIEWPORTS = [{ width: 844, height: 390 }, { width: 390, height: 844, narrow: true }];
const DESKTOP_VIEWPORT = { width: 1000, height: 700 };
// The thumb that holds the controls of each place keys.txt names.
const THUMB_OF = { left: 'left-thumb', right: 'right-thumb', top: 'right-thumb' };
// The program whose controls and pad are tried, three of its controls, and the key a keyboard
// gives with each code the tests press.
const TRIED_PROGRAM = 'turret';
const FIRST_CODE = 'ArrowLeft';
const OTHER_CODE = 'ArrowRight';
const SECOND_CODE = 'Space';
const KEY_OF = { ArrowLeft: 'ArrowLeft', ArrowRight: 'ArrowRight', Space: ' ', Escape: 'Escape' };
// The program whose canvas a finger aims on (the left mouse button held there) and whose pointer
// a pad's right stick leads, from the middle of the game.
const ARENA_PROGRAM = 'skirmish';
const GAME_MIDDLE = { x: 320, y: 240 };
// A stick's values: pushed well past the press threshold, just under and over it (between the
// release and the press thresholds), back under the release threshold; a drift inside the right
// stick's dead zone, and a push past it.
const STICK_FULL = 1;
const STICK_PRESSED = 0.6;
const STICK_NEAR = [0.45, 0.55, 0.45, 0.55];
const STICK_BACK = 0.3;
const STICK_DRIFT = 0.15;
const STICK_AIM = 0.6;
// The animation frames (pad polls) let pass for a stick's value to have been read many times.
const POLLS = 20;
// The service worker the tests keep from the pages.
const SERVICE_WORKER = '/service-worker.js';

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

// The test's options in this engine: skipped, with the reason, where it needs what the engine
// cannot do.
function needs(...abilities) {
  const reason = abilities.map((a) => CANNOT[ENGINE]?.[a]).find(Boolean);
  return reason ? { skip: `${ENGINE} cannot: ${reason}` } : {};
}

// Why the page cannot see a focus move between its elements, or null when it can: a focus moved
// off the canvas and back must blur the element left. WebKitGTK 2.54's automated window, which the
// system never gives the focus, tells no element of it.
function focusMovesUnseen(page) {
  return page.evaluate(() => {
    const screen = document.getElementById('screen');
    const probe = document.createElement('button');
    document.body.appendChild(probe);
    let blurred = false;
    probe.focus();
    probe.addEventListener('blur', () => { blurred = true; }, { once: true });
    screen.focus();
    probe.remove();
    return blurred ? null : 'a focus moved between two of its elements blurs neither (its window never has the focus)';
  });
}

let engine = null;
let served = null;
const headScripts = new HeadScripts();

// The server's own answers for the tests: no service worker, and the test scripts of the head.
function answerForTests(request, response, path) {
  if (path === SERVICE_WORKER) {
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('no service worker in the tests\n');
  } else {
    return headScripts.answer(path, response);
  }
  return true;
}

before(async () => {
  served = await serveSite(site, 0, { answer: answerForTests, headHtml: HeadScripts.headHtml(ENGINE) });
  engine = await launchEngine(ENGINE, { headScripts });
});

after(async () => {
  if (engine) await engine.close();
  if (served) served.server.close();
});

// Waits until the function is true in the page, looking every POLL_MS for WAIT_MS at most,
// failing with the state that never came and what the page says.
async function waitFor(page, state, fn, arg) {
  const end = Date.now() + WAIT_MS;
  for (;;) {
    if (await within(WAIT_MS, `a look at the page for ${state}`, page.evaluate(fn, arg))) return;
    if (Date.now() > end) {
      const said = await page.evaluate(() => document.body.innerText.replace(/\s+/g, ' ').trim()).catch(() => '?');
      throw new Error(`${state} never came within ${WAIT_MS} ms in ${ENGINE}; the page says: ${said}`);
    }
    await new Promise((done) => setTimeout(done, POLL_MS));
  }
}

// Waits for the page's next n animation frames, at each of which it reads the pads.
function framesPass(page, n) {
  return within(WAIT_MS, `${n} animation frames of the page`, page.evaluate((count) => new Promise((done) => {
    let left = count;
    const frame = () => (--left <= 0 ? done(true) : requestAnimationFrame(frame));
    requestAnimationFrame(frame);
  }), n));
}

// In the page before its scripts: every keydown and keyup that reaches the canvas, as "type code
// key", on window.keysSeen, and every mouse event there, as "type x y" in game pixels, on
// window.mouseSeen.
function recordCanvas() {
  window.keysSeen = [];
  window.mouseSeen = [];
  for (const type of ['keydown', 'keyup']) {
    document.addEventListener(type, (e) => {
      if (e.target && e.target.id === 'screen') window.keysSeen.push(`${type} ${e.code} ${e.key}`);
    }, true);
  }
  for (const type of ['mousedown', 'mousemove', 'mouseup']) {
    document.addEventListener(type, (e) => {
      if (!e.target || e.target.id !== 'screen') return;
      const r = e.target.getBoundingClientRect();
      const x = Math.floor((e.clientX - r.left) * 640 / r.width);
      const y = Math.floor((e.clientY - r.top) * 480 / r.height);
      window.mouseSeen.push(`${type} ${x} ${y}`);
    }, true);
  }
}

// Opens the program's page in a fresh page of the viewport's size (a touch screen's with touch),
// with scripted pads of the mappings listed, and waits until its program runs.
async function openProgram(program, { width, height }, { touch = false, pads = null } = {}) {
  const page = await engine.newPage({ width, height, touch });
  try {
    await page.addInitScript(recordCanvas);
    if (pads) await addScriptedPad(page, pads);
    await page.goto(`${served.url}${program}.html`);
    await waitFor(page, `${program} running`, () => window.Module && Module.arcadeStats !== undefined);
    if (pads) {
      for (let i = 0; i < pads.length; i++) await connectPad(page, i);
    }
  } catch (e) {
    await page.close();
    throw e;
  }
  return page;
}

// Runs the test's body with the program's page open, closing it after.
async function withProgram(program, viewport, options, body) {
  const page = await openProgram(program, viewport, options);
  try {
    await body(page);
  } finally {
    await page.close();
  }
}

// The page's controls: code, label, data-pad, the thumb that holds it, whether it is shown, and
// its box; with the canvas's box and the window's size.
function controlsOf(page) {
  return page.evaluate(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
    return {
      touch: document.documentElement.classList.contains('touch'),
      canvasTouch: document.body.dataset.canvasTouch || null,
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
  test(`a phone's window of ${viewport.width}x${viewport.height}: each page shows its game's controls, in the window and off the canvas`,
    needs(...(viewport.narrow ? ['narrow'] : [])), async () => {
      for (const { program, game } of programs) {
        await withProgram(program, viewport, { touch: true }, async (page) => {
          const m = await controlsOf(page);
          const at = `${program}.html in ${viewport.width}x${viewport.height}`;
          assert.ok(m.touch, `${at}: the html element has no class "touch" on a touch screen`);
          assert.equal(m.canvasTouch, keys[game].canvasTouch ?? null, `${at}: the body's data-canvas-touch`);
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
        });
      }
    });
}

test('a desktop without touch shows no control on any page', async () => {
  for (const { program } of programs) {
    await withProgram(program, DESKTOP_VIEWPORT, {}, async (page) => {
      const m = await controlsOf(page);
      assert.ok(!m.touch, `${program}.html: the html element has the class "touch" without a touch screen`);
      assert.deepEqual(m.controls.filter((c) => c.shown).map((c) => c.code), [], `${program}.html shows controls on a desktop`);
    });
  }
});

// The middle of the control of the code, or of the canvas, in CSS pixels.
function middleOf(page, code) {
  return page.evaluate((c) => {
    const e = c ? document.querySelector(`#stage .control[data-code="${c}"]`) : document.getElementById('screen');
    const r = e.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, code);
}

// Puts the named finger on the control of the code (or the canvas), or slides it there.
async function fingerTo(page, name, code) {
  const m = await middleOf(page, code);
  await page.fingerMove(name, m.x, m.y);
}

// Tells the page that it is hidden, as a browser does when its tab goes to the back.
function hidePage(page) {
  return page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

// The keys the canvas saw since the last call.
function keysSince(page) {
  return page.evaluate(() => window.keysSeen.splice(0));
}

// The mouse events the canvas saw since the last call.
function mouseSince(page) {
  return page.evaluate(() => window.mouseSeen.splice(0));
}

// Waits until the canvas has seen the key event, "type code", since the keys were last taken.
function waitForKey(page, state, event) {
  return waitFor(page, state, (ev) => window.keysSeen.some((k) => k.startsWith(ev + ' ')), event);
}

// Waits until the canvas has seen n key events since the keys were last taken.
function waitForKeys(page, state, n) {
  return waitFor(page, state, (count) => window.keysSeen.length >= count, n);
}

// The id of the element that has the focus.
function focused(page) {
  return page.evaluate(() => document.activeElement && document.activeElement.id);
}

// "type code key" of a key event the canvas sees.
function seen(type, code) {
  return `${type} ${code} ${KEY_OF[code]}`;
}

test(`${TRIED_PROGRAM}'s page on a phone: two fingers on two controls hold both keys, with the canvas keeping the focus`, async () => {
  await withProgram(TRIED_PROGRAM, PHONE_VIEWPORTS[0], { touch: true }, async (page) => {
    for (const code of [FIRST_CODE, SECOND_CODE]) await fingerTo(page, code, code);
    await waitForKey(page, `the keydown of ${SECOND_CODE}`, `keydown ${SECOND_CODE}`);
    await waitFor(page, 'both controls marked held', () => document.querySelectorAll('#stage .control.held').length === 2);
    assert.deepEqual(await keysSince(page), [FIRST_CODE, SECOND_CODE].map((c) => seen('keydown', c)),
      'two fingers down did not give both keydowns, and only them');
    assert.equal(await focused(page), 'screen', 'the canvas lost the focus to a control');
  });
});

// The ways a finger's key is let go: what is done to the finger (put on the control of
// FIRST_CODE) or to the page, and what the engine must be able to do for it.
const LET_GOS = [
  { name: 'the finger lifted', lose: (page) => page.fingerUp(FIRST_CODE) },
  { name: 'the finger sliding off the control onto the canvas', lose: (page) => fingerTo(page, FIRST_CODE, null) },
  { name: 'the touch cancelled', lose: (page) => page.fingersCancel(), needs: ['cancel'] },
  { name: 'the page hidden', lose: (page) => hidePage(page) },
  { name: 'the window blurred', lose: (page) => page.evaluate(() => window.dispatchEvent(new Event('blur'))) },
  { name: 'the focus moved off the canvas', focus: true, lose: (page) => page.evaluate(() => {
    const other = document.createElement('button');
    document.body.appendChild(other);
    other.focus();
  }) },
];

for (const { name, lose, focus, needs: abilities = [] } of LET_GOS) {
  test(`${TRIED_PROGRAM}'s page on a phone: a control's key is let go with ${name}`, needs(...abilities), async (t) => {
    await withProgram(TRIED_PROGRAM, PHONE_VIEWPORTS[0], { touch: true }, async (page) => {
      const unseen = focus && await focusMovesUnseen(page);
      if (unseen) return t.skip(`${ENGINE} cannot: ${unseen}`);
      await fingerTo(page, FIRST_CODE, FIRST_CODE);
      await waitForKey(page, `the keydown of ${FIRST_CODE}`, `keydown ${FIRST_CODE}`);
      await lose(page);
      await waitForKey(page, `the keyup of ${FIRST_CODE} after ${name}`, `keyup ${FIRST_CODE}`);
      await waitFor(page, `the control no longer marked held after ${name}`, () => !document.querySelector('#stage .control.held'));
      assert.deepEqual(await keysSince(page), [seen('keydown', FIRST_CODE), seen('keyup', FIRST_CODE)],
        `the canvas did not see one keydown and one keyup with ${name}`);
      if (!name.includes('focus')) assert.equal(await focused(page), 'screen', `the canvas lost the focus to a control with ${name}`);
    });
  });
}

// What the hands do to the turret's page, and how many key events the canvas sees by it: a finger
// (by name) put on or slid onto the control of a code, a finger lifted, a key pressed or let go
// on the keyboard, the focus moved off the canvas and back. A step that must give none is known
// to be done once a later one's event came: a finger on SECOND_CODE's control (the marker).
const finger = (name, code, gives) => ({ what: `finger ${name} on ${code}`, gives, run: (page) => fingerTo(page, name, code) });
const lift = (name, gives) => ({ what: `finger ${name} lifted`, gives, run: (page) => page.fingerUp(name) });
const keyDown = (code, gives) => ({ what: `the keyboard's ${code} pressed`, gives, run: (page) => page.keyDown(code) });
const keyUp = (code, gives) => ({ what: `the keyboard's ${code} let go`, gives, run: (page) => page.keyUp(code) });
const focusAway = { what: 'the focus moved off the canvas and back', gives: 1, run: (page) => page.evaluate(() => {
  const other = document.createElement('button');
  document.body.appendChild(other);
  other.focus();
  other.remove();
  document.getElementById('screen').focus();
}) };
const marker = finger('marker', SECOND_CODE, 1);
// The layout changed (the left thumb's column moved, and the page told of a resize) so that the
// control of one code lies where that of another was.
const layoutBrings = (code, where) => ({ what: `the layout changed, bringing ${code} to ${where}'s place`, gives: 1,
  run: (page) => page.evaluate(([c, w]) => {
    const middle = (k) => {
      const r = document.querySelector(`#stage .control[data-code="${k}"]`).getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    };
    const [from, to] = [middle(c), middle(w)];
    document.getElementById('left-thumb').style.transform = `translate(${to[0] - from[0]}px, ${to[1] - from[1]}px)`;
    window.dispatchEvent(new Event('resize'));
  }, [code, where]) });
// A finger moved by a pixel from the middle of the control of the code.
const nudge = (name, code) => ({ what: `finger ${name} moved a pixel on ${code}`, gives: 0, run: async (page) => {
  const m = await middleOf(page, code);
  await page.fingerMove(name, m.x + 1, m.y);
} });

// Two holders on one key, and a finger sliding from one control to another: the steps, and the
// key events the canvas sees, in order (the marker's keydown among them).
const HOLDS = [
  { name: 'a finger sliding from one control onto another (pointerenter)',
    steps: [finger('a', FIRST_CODE, 1), finger('a', OTHER_CODE, 2), lift('a', 1)],
    seen: [seen('keydown', FIRST_CODE), seen('keyup', FIRST_CODE), seen('keydown', OTHER_CODE), seen('keyup', OTHER_CODE)] },
  { name: 'two fingers on one control, let go when the last lifts',
    steps: [finger('a', FIRST_CODE, 1), finger('b', FIRST_CODE, 0), lift('a', 0), marker, lift('b', 1)],
    seen: [seen('keydown', FIRST_CODE), seen('keydown', SECOND_CODE), seen('keyup', FIRST_CODE)] },
  { name: 'a finger, then the keyboard, on one key, let go when the keyboard lets go',
    steps: [finger('a', FIRST_CODE, 1), keyDown(FIRST_CODE, 0), lift('a', 0), marker, keyUp(FIRST_CODE, 1)],
    seen: [seen('keydown', FIRST_CODE), seen('keydown', SECOND_CODE), seen('keyup', FIRST_CODE)] },
  { name: 'the keyboard, then a finger, on one key, let go when the finger lifts',
    steps: [keyDown(FIRST_CODE, 1), finger('a', FIRST_CODE, 0), keyUp(FIRST_CODE, 0), marker, lift('a', 1)],
    seen: [seen('keydown', FIRST_CODE), seen('keydown', SECOND_CODE), seen('keyup', FIRST_CODE)] },
  { name: 'a finger resting while the focus moved, then a second finger on its control',
    steps: [finger('a', FIRST_CODE, 1), focusAway, finger('b', FIRST_CODE, 1), lift('b', 1)],
    seen: [seen('keydown', FIRST_CODE), seen('keyup', FIRST_CODE), seen('keydown', FIRST_CODE), seen('keyup', FIRST_CODE)] },
  { name: 'a finger resting while the layout brings another control under it, which it does not press',
    steps: [finger('a', OTHER_CODE, 1), layoutBrings(FIRST_CODE, OTHER_CODE), nudge('a', FIRST_CODE), marker],
    seen: [seen('keydown', OTHER_CODE), seen('keyup', OTHER_CODE), seen('keydown', SECOND_CODE)] },
];

for (const { name, steps, seen: expected } of HOLDS) {
  test(`${TRIED_PROGRAM}'s page on a phone: ${name}`, async (t) => {
    await withProgram(TRIED_PROGRAM, PHONE_VIEWPORTS[0], { touch: true }, async (page) => {
      const unseen = steps.includes(focusAway) && await focusMovesUnseen(page);
      if (unseen) return t.skip(`${ENGINE} cannot: ${unseen}`);
      let count = 0;
      for (const step of steps) {
        await step.run(page);
        count += step.gives;
        if (step.gives) await waitForKeys(page, `${count} key events by "${step.what}"`, count);
      }
      assert.deepEqual(await keysSince(page), expected, `the canvas's key events with ${name}`);
    });
  });
}

test(`${ARENA_PROGRAM}'s page on a phone: a finger on the canvas holds the mouse button until its touch is cancelled`,
  needs('cancel'), async () => {
    await withProgram(ARENA_PROGRAM, PHONE_VIEWPORTS[0], { touch: true }, async (page) => {
      await fingerTo(page, 'aim', null);
      await waitFor(page, 'the mousedown of a finger on the canvas', () => window.mouseSeen.some((m) => m.startsWith('mousedown')));
      await page.fingersCancel();
      await waitFor(page, 'the mouseup once the touch was cancelled', () => window.mouseSeen.some((m) => m.startsWith('mouseup')));
      const downs = (await mouseSince(page)).filter((m) => !m.startsWith('mousemove')).map((m) => m.split(' ')[0]);
      assert.deepEqual(downs, ['mousedown', 'mouseup'], 'the canvas did not see one mousedown and one mouseup');
    });
  });

// The pad's moves tried, each from the pad at rest, the key each gives, and whether its keyup is
// awaited when it is let go (Escape ends the program instead).
const PAD_MOVES = [
  { name: 'the left stick pushed left', kind: 'axis', n: PAD_AXES.leftX, value: -STICK_FULL, code: FIRST_CODE, up: true },
  { name: 'Back', kind: 'button', n: PAD_BUTTONS.back, value: 1, code: 'Escape', up: false },
];

for (const { name, kind, n, value, code, up } of PAD_MOVES) {
  test(`${TRIED_PROGRAM}'s page on a desktop with a pad: ${name} gives ${code}${up ? ', held until it is let go' : ''}`, async () => {
    await withProgram(TRIED_PROGRAM, DESKTOP_VIEWPORT, { pads: ['standard'] }, async (page) => {
      await setPad(page, kind, n, value);
      await waitForKey(page, `the keydown of ${code} on ${name}`, `keydown ${code}`);
      if (!up) {
        // The program's end lets go of what the page holds: a keyup may follow.
        assert.deepEqual((await keysSince(page)).filter((k) => k.startsWith('keydown')), [seen('keydown', code)],
          `the canvas did not see just one keydown, of ${code}, from ${name}`);
        return;
      }
      await setPad(page, kind, n, 0);
      await waitForKey(page, `the keyup of ${code} once ${name} was let go`, `keyup ${code}`);
      assert.deepEqual(await keysSince(page), [seen('keydown', code), seen('keyup', code)],
        `the canvas did not see one keydown and one keyup of ${code} from ${name}`);
    });
  });
}

// A pad's part held while the pad goes: the key must be let go.
const PAD_GONE = [
  { name: 'its bottom face button', kind: 'button', n: PAD_BUTTONS.a, value: 1, code: SECOND_CODE },
  { name: 'its left stick', kind: 'axis', n: PAD_AXES.leftX, value: -STICK_FULL, code: FIRST_CODE },
];

for (const { name, kind, n, value, code } of PAD_GONE) {
  test(`${TRIED_PROGRAM}'s page on a desktop: a pad disconnected while ${name} holds ${code} lets go of it`, async () => {
    await withProgram(TRIED_PROGRAM, DESKTOP_VIEWPORT, { pads: ['standard'] }, async (page) => {
      await setPad(page, kind, n, value);
      await waitForKey(page, `the keydown of ${code} from ${name}`, `keydown ${code}`);
      await disconnectPad(page);
      await waitForKey(page, `the keyup of ${code} once the pad went`, `keyup ${code}`);
      assert.deepEqual(await keysSince(page), [seen('keydown', code), seen('keyup', code)],
        `the canvas did not see one keydown and one keyup of ${code} around the pad's going`);
    });
  });
}

test(`${TRIED_PROGRAM}'s page on a desktop: a left stick resting near its threshold does not flicker`, async () => {
  await withProgram(TRIED_PROGRAM, DESKTOP_VIEWPORT, { pads: ['standard'] }, async (page) => {
    await setPad(page, 'axis', PAD_AXES.leftX, -STICK_PRESSED);
    await waitForKey(page, `the keydown of ${FIRST_CODE} from the stick`, `keydown ${FIRST_CODE}`);
    for (const value of STICK_NEAR) {
      await setPad(page, 'axis', PAD_AXES.leftX, -value);
      await framesPass(page, POLLS);
    }
    assert.deepEqual(await keysSince(page), [seen('keydown', FIRST_CODE)],
      `the stick near its threshold (${STICK_NEAR.join(', ')}) gave more than its one keydown`);
    await setPad(page, 'axis', PAD_AXES.leftX, -STICK_BACK);
    await waitForKey(page, `the keyup of ${FIRST_CODE} once the stick came back to ${STICK_BACK}`, `keyup ${FIRST_CODE}`);
  });
});

test(`${ARENA_PROGRAM}'s page on a desktop: two pads' small drifts of the right stick do not move the pointer`, async () => {
  await withProgram(ARENA_PROGRAM, DESKTOP_VIEWPORT, { pads: ['standard', 'standard'] }, async (page) => {
    for (const pad of [0, 1]) await setPad(page, 'axis', PAD_AXES.rightX, STICK_DRIFT, pad);
    await framesPass(page, POLLS);
    assert.deepEqual(await mouseSince(page), [], `two pads drifting by ${STICK_DRIFT} each moved the pointer`);
  });
});

test(`${ARENA_PROGRAM}'s page on a desktop: the right stick's dead zone holds on one axis, and past it only that axis moves`, async () => {
  await withProgram(ARENA_PROGRAM, DESKTOP_VIEWPORT, { pads: ['standard'] }, async (page) => {
    await setPad(page, 'axis', PAD_AXES.rightY, STICK_DRIFT);
    await framesPass(page, POLLS);
    assert.deepEqual(await mouseSince(page), [], `the right stick's ${STICK_DRIFT} down moved the pointer`);
    await setPad(page, 'axis', PAD_AXES.rightX, STICK_AIM);
    await waitFor(page, `the pointer moved by the right stick at ${STICK_AIM}`, () => window.mouseSeen.length > 1);
    const moves = (await mouseSince(page)).map((m) => m.split(' '));
    assert.ok(moves.every(([type]) => type === 'mousemove'), `the stick gave other than mouse moves: ${moves.join('; ')}`);
    assert.ok(moves.every(([, x, y]) => Number(x) > GAME_MIDDLE.x && Number(y) === GAME_MIDDLE.y),
      `the pointer did not go right from ${GAME_MIDDLE.x},${GAME_MIDDLE.y} only: ${moves.map((m) => m.slice(1).join(',')).join('; ')}`);
  });
});

test(`${TRIED_PROGRAM}'s page on a desktop: a pad without the standard mapping is named on the page, not as a failure`, async () => {
  await withProgram(TRIED_PROGRAM, DESKTOP_VIEWPORT, { pads: ['other'] }, async (page) => {
    await waitFor(page, 'a line naming the pad', () => Array.from(document.querySelectorAll('#message p'))
      .some((p) => p.textContent.includes('test pad 0') && !p.classList.contains('failure')));
  });
});
