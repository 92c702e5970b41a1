// The program pages in headless Chromium, sized as phones, tablets and desktops: the whole canvas
// shows at its largest size in whole device pixels (a whole multiple of the game's size where that
// loses little on a desktop's screen), taking its share of a phone's or tablet's screen at 2 and
// 3 device pixels a CSS pixel, upright and sideways, in and out of fullscreen, inside the safe
// area a notch leaves, and nothing scrolls; a one-pixel line of the game stays in a screenshot of
// a page at 1x smaller than the game; a browser without the Fullscreen API (an iPhone's) shows no
// Fullscreen button; the page's touches neither scroll, zoom nor select while the game runs, the
// pointer lands on the right game pixel at a size between whole ones, and the fullscreen button
// (by Tab, then Enter or Space) puts the stage in fullscreen, the canvas filling it, where an
// Escape leaves fullscreen and does not reach the game (on a phone, with its controls beside the
// canvas there, Quit leaves fullscreen first too). A table of the game's share on each screen is
// printed.
//   ARCADE_WEB_BUILD=build-web node --test web/tests/page_fit.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchChromium, waitFor as waitInPage } from './chromium.mjs';
import { serveSite } from '../serve.mjs';

const GAME_WIDTH = 640;
const GAME_HEIGHT = 480;
// The longest wait for any one state of a page (its program's first picture included).
const WAIT_MS = 60000;
const PHONE = { hasTouch: true, isMobile: true };
// How far, in device pixels, a size the page sets may come out from it (the browser lays out in
// 64ths of a CSS pixel).
const LAYOUT_SLACK = 0.2;
// The contexts the pages are sized in, and the canvas's width in device pixels each must get. On a
// phone held sideways the panel folds away while the game runs (beside the canvas it would take a
// third of the width), and the controls beside the canvas leave it the window's height less the
// margins, 374 CSS pixels: 498.7 wide, down to a step of 4, 496 at 1x and 1496 at 3x (no longer
// the whole 1280 of before: from 2 device pixels a CSS pixel the canvas takes all the room). Upright
// the panel stays below, the canvas the window's width less the margins, 374, down to 372. A desktop
// at 1x keeps a whole multiple that loses at most a tenth: 1280 of the large one's 1336 and of a
// 1920x1080 one's 1418.7; the small one's 736 beside the panel is 13% more than 640, so it takes
// 736 (before, 640).
const CONTEXTS = [
  { name: 'phone landscape', viewport: { width: 844, height: 390 }, ...PHONE, deviceWidth: 496, allPrograms: true },
  { name: 'phone portrait', viewport: { width: 390, height: 844 }, ...PHONE, deviceWidth: 372, allPrograms: true },
  { name: 'phone landscape, 3 device pixels a CSS pixel', viewport: { width: 844, height: 390 }, ...PHONE,
    deviceScaleFactor: 3, deviceWidth: 1496 },
  { name: 'large desktop', viewport: { width: 1600, height: 1100 }, deviceWidth: 2 * GAME_WIDTH },
  { name: '1920x1080 desktop', viewport: { width: 1920, height: 1080 }, deviceWidth: 2 * GAME_WIDTH },
  { name: 'small desktop', viewport: { width: 1000, height: 700 }, deviceWidth: 736 },
];
// The program whose cross follows the pointer, and the game pixels the pointer is led near: to
// the whole CSS pixel nearest their middle (mouse events come at whole CSS pixels), which lies on
// the game pixel under it, maybe a neighbour of the one aimed at.
const POINTER_PROGRAM = 'antcannon';
const POINTER_PLACES = [[400, 99], [123, 321], [517, 222]];
// Its cross: an arm of this many pixels each way of the pointer's pixel, black on a scene that has
// no other black there.
const CROSS_ARM = 5;
// The canvas's width in CSS pixels in fullscreen on the phone held sideways: the whole screen's
// height (headless Chromium's screen is the window, 390 high) makes it 520.
const FULLSCREEN_WIDTH = 520;
// The pictures the program shows with Escape held after it left fullscreen: had the program been
// given the Escape, it would have ended before.
const PICTURES_WITH_ESCAPE = 30;

const build = process.env.ARCADE_WEB_BUILD;
assert.ok(build, 'ARCADE_WEB_BUILD must name the web build whose site is checked');
const site = join(build, 'site');
const programs = readdirSync(site).filter((name) => name.endsWith('.html') && name !== 'index.html')
  .map((name) => name.slice(0, -'.html'.length)).sort();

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
  return waitInPage(page, state, fn, arg, { timeoutMs: WAIT_MS, polling: 'raf' });
}

// Opens the program's page in the context and waits until its program runs, or with firstPicture
// until it has shown its first picture (its listeners are there by then; a title not all programs
// show at once).
async function openProgram(context, program, firstPicture) {
  const page = await context.newPage();
  await page.goto(`${served.url}${program}.html`, { waitUntil: 'domcontentloaded', timeout: WAIT_MS });
  if (firstPicture) {
    await waitFor(page, `${program}'s first picture`, () => window.Module && Module.arcadeStats && Module.arcadeStats.shown > 0);
  } else {
    await waitFor(page, `${program} running`, () => window.Module && Module.arcadeStats !== undefined);
  }
  return page;
}

// True in the page once the program has ended (the page dims its canvas then).
function ended() {
  return document.getElementById('screen').classList.contains('stopped');
}

// The browser context's options of one of CONTEXTS, its service workers blocked so that no page
// fetches the whole site beside the test.
function contextOptions({ name, deviceWidth, allPrograms, ...options }) {
  return { ...options, serviceWorkers: 'block' };
}

for (const c of CONTEXTS) {
  test(`${c.name}: the whole canvas shows at ${JSON.stringify(c.deviceWidth)} device pixels wide and nothing scrolls`, async () => {
    const context = await browser.newContext(contextOptions(c));
    try {
      for (const program of c.allPrograms ? programs : [POINTER_PROGRAM]) {
        const page = await openProgram(context, program, false);
        const m = await page.evaluate(() => {
          const root = document.documentElement;
          const r = document.getElementById('screen').getBoundingClientRect();
          const style = getComputedStyle(root);
          return { ratio: devicePixelRatio, left: r.left, top: r.top, right: r.right, bottom: r.bottom,
            width: r.width, height: r.height, clientWidth: root.clientWidth, clientHeight: root.clientHeight,
            scrollWidth: root.scrollWidth, scrollHeight: root.scrollHeight, touchAction: style.touchAction,
            userSelect: style.userSelect, rendering: getComputedStyle(document.getElementById('screen')).imageRendering };
        });
        const at = `${c.name}, ${program}: ${JSON.stringify(m)}`;
        const deviceWidth = typeof c.deviceWidth === 'number' ? c.deviceWidth : c.deviceWidth[program];
        assert.ok(Math.abs(m.width * m.ratio - deviceWidth) < LAYOUT_SLACK, `${at}: the canvas is not ${deviceWidth} device pixels wide`);
        assert.ok(Math.abs(m.height * m.ratio - deviceWidth * GAME_HEIGHT / GAME_WIDTH) < LAYOUT_SLACK,
          `${at}: the canvas is not ${deviceWidth * GAME_HEIGHT / GAME_WIDTH} device pixels high`);
        assert.ok(m.left >= 0 && m.top >= 0 && m.right <= m.clientWidth && m.bottom <= m.clientHeight,
          `${at}: the canvas is not wholly in the window`);
        assert.ok(m.scrollWidth <= m.clientWidth && m.scrollHeight <= m.clientHeight, `${at}: the page scrolls`);
        assert.equal(m.touchAction, 'none', `${at}: touches may scroll or zoom the running game's page`);
        assert.equal(m.userSelect, 'none', `${at}: the running game's page may be selected`);
        assert.equal(m.rendering, deviceWidth < GAME_WIDTH ? 'auto' : 'pixelated',
          `${at}: the canvas is not scaled pixel by pixel from a device pixel a game pixel, and smoothly below`);
        await page.close();
      }
    } finally {
      await context.close();
    }
  });
}

test(`a phone landscape page between whole sizes: ${POINTER_PROGRAM}'s cross stands on the game pixel under the pointer`, async () => {
  const context = await browser.newContext(contextOptions(CONTEXTS[0]));
  try {
    const page = await openProgram(context, POINTER_PROGRAM, true);
    const scale = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width / 640);
    assert.ok(scale > 0.5 && scale < 1, `the canvas's scale ${scale} is not between a half and a whole`);
    for (const [aimX, aimY] of POINTER_PLACES) {
      const box = await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
      });
      const cssX = Math.round(box.left + (aimX + 0.5) * box.width / GAME_WIDTH);
      const cssY = Math.round(box.top + (aimY + 0.5) * box.height / GAME_HEIGHT);
      const x = Math.floor((cssX - box.left) * GAME_WIDTH / box.width);
      const y = Math.floor((cssY - box.top) * GAME_HEIGHT / box.height);
      await page.mouse.move(cssX, cssY);
      // The arms of the cross black out to CROSS_ARM pixels from its middle and not one further.
      await waitFor(page, `the cross at game pixel (${x}, ${y}), under CSS point (${cssX}, ${cssY})`, ([cx, cy, arm]) => {
        const c = document.getElementById('screen');
        const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        const black = (px_, py) => {
          const i = 4 * (py * c.width + px_);
          return px[i] === 0 && px[i + 1] === 0 && px[i + 2] === 0;
        };
        for (let d = -arm; d <= arm; d++) {
          if (!black(cx + d, cy) || !black(cx, cy + d)) return false;
        }
        return !black(cx - arm - 1, cy) && !black(cx + arm + 1, cy) && !black(cx, cy - arm - 1) && !black(cx, cy + arm + 1);
      }, [x, y, CROSS_ARM]);
    }
  } finally {
    await context.close();
  }
});

for (const key of ['Enter', 'Space']) {
  test(`on a phone, the fullscreen button, reached by Tab and pressed by ${key}, puts the stage in fullscreen, the canvas filling it; Escape there leaves it, not the game`, async () => {
    const context = await browser.newContext(contextOptions(CONTEXTS[0]));
    try {
      const page = await openProgram(context, POINTER_PROGRAM, true);
      const focused = () => page.evaluate(() => document.activeElement && document.activeElement.id);
      assert.equal(await focused(), 'screen', 'the canvas does not have the focus once the program runs');
      await page.keyboard.press('Tab');
      assert.equal(await focused(), 'fullscreen', 'Tab from the canvas does not reach the fullscreen button');
      await page.keyboard.press(key);
      await waitFor(page, 'the stage in fullscreen', () => document.fullscreenElement === document.getElementById('stage'));
      assert.equal(await focused(), 'screen', 'the canvas does not have the focus in fullscreen');
      await waitFor(page, `the canvas ${FULLSCREEN_WIDTH} CSS pixels wide in fullscreen`,
        (w) => document.getElementById('screen').getBoundingClientRect().width === w, FULLSCREEN_WIDTH);
      await page.keyboard.down('Escape');
      await waitFor(page, 'the end of fullscreen on Escape', () => document.fullscreenElement === null);
      const from = await page.evaluate(() => Module.arcadeStats.shown);
      await waitFor(page, `${PICTURES_WITH_ESCAPE} pictures with Escape held (or the program's end)`,
        (n) => Module.arcadeStats.shown >= n || document.getElementById('screen').classList.contains('stopped'),
        from + PICTURES_WITH_ESCAPE);
      assert.equal(await page.evaluate(ended), false, 'the game ended on an Escape pressed in fullscreen');
      await page.keyboard.up('Escape');
      await page.keyboard.down('Escape');
      await waitFor(page, 'the game\'s end on an Escape out of fullscreen', ended);
      await page.keyboard.up('Escape');
    } finally {
      await context.close();
    }
  });
}

test('on a phone, a tap on Fullscreen puts the stage with its controls on the whole screen; Quit there leaves fullscreen, and Quit out of it ends the game', async () => {
  const context = await browser.newContext(contextOptions(CONTEXTS[0]));
  try {
    const page = await openProgram(context, POINTER_PROGRAM, true);
    const centre = (selector) => page.evaluate((s) => {
      const r = document.querySelector(s).getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    }, selector);
    await page.touchscreen.tap(...await centre('#fullscreen'));
    await waitFor(page, 'the stage in fullscreen', () => document.fullscreenElement === document.getElementById('stage'));
    await waitFor(page, 'Quit shown on the screen beside the canvas in fullscreen', () => {
      const quit = document.querySelector('#stage .control[data-code="Escape"]').getBoundingClientRect();
      const canvas = document.getElementById('screen').getBoundingClientRect();
      return quit.width > 0 && quit.left >= canvas.right && quit.right <= innerWidth && quit.top >= 0;
    });
    await page.touchscreen.tap(...await centre('#stage .control[data-code="Escape"]'));
    await waitFor(page, 'the end of fullscreen on Quit', () => document.fullscreenElement === null);
    const from = await page.evaluate(() => Module.arcadeStats.shown);
    await waitFor(page, `${PICTURES_WITH_ESCAPE} pictures after Quit left fullscreen (or the program's end)`,
      (n) => Module.arcadeStats.shown >= n || document.getElementById('screen').classList.contains('stopped'),
      from + PICTURES_WITH_ESCAPE);
    assert.equal(await page.evaluate(ended), false, 'the game ended on a Quit pressed in fullscreen');
    await page.touchscreen.tap(...await centre('#stage .control[data-code="Escape"]'));
    await waitFor(page, 'the game\'s end on Quit out of fullscreen', ended);
    assert.match(await page.evaluate(() => document.body.innerText), /antcannon ended \(exit status 0\)/);
  } finally {
    await context.close();
  }
});

// The phones' and tablets' screens the pages must fill (CSS pixels, upright), each tried upright
// and sideways at each density, with touch, outside fullscreen and in it.
const SCREENS = [[360, 800], [390, 844], [412, 915], [768, 1024]];
const DENSITIES = [2, 3];
const ORIENTATIONS = ['portrait', 'landscape'];
// The game's least share of the window outside fullscreen: of its width upright, of its height
// sideways (where the controls and the page's margins take the rest).
const PORTRAIT_WIDTH_SHARE = 0.9;
const LANDSCAPE_HEIGHT_SHARE = 0.8;
// In fullscreen, the game's least share of the side that limits it; but a tablet held sideways is
// as wide for its height as the game, so the controls beside or below the canvas (a cross of three
// controls, 188 CSS pixels with its gap) take from it what they take outside fullscreen.
const FULLSCREEN_SHARE = 0.95;
const SIDEWAYS_TABLET_FULLSCREEN_SHARE = LANDSCAPE_HEIGHT_SHARE;
const TABLET_WIDTH = 768;
// A phone's safe area (CSS pixels): an iPhone's notch and home bar, upright and sideways.
const INSETS = {
  portrait: { top: 47, right: 0, bottom: 34, left: 0 },
  landscape: { top: 0, right: 47, bottom: 21, left: 47 },
};
// The small window at 1x whose canvas is smaller than the game, the programs whose one-pixel lines
// (the turret's barrel and its words, Moon Guard's rings, once Enter has started its play) must
// stay in its screenshot (the rock field's trails move too much to stand still for one), and what
// counts: a game pixel is lit from this brightness (its largest channel) and dark below
// the other; a lit pixel between two dark ones (across or down) is a line's; shown where the
// screenshot's pixels over it reach this share of its brightness (a pixel drawn pixel by pixel
// over a dropped row or column shows the dark beside it, nothing of the line).
const SMALL_WINDOW = { width: 700, height: 520 };
const LINE_PROGRAMS = [{ program: 'turret', keys: [] }, { program: 'moonguard', keys: ['Enter'] }];
const LIT = 96;
const DARK = 24;
const SHOWN_SHARE = 0.2;
// The fewest line pixels a program's picture must have for its check to mean anything.
const FEWEST_LINE_PIXELS = 20;
// The game's share on each screen, density and orientation, and in fullscreen, for the table.
const shares = [];

// The address of the program's own script, <program>-<hash>.js (not the page's scripts, which are
// named by their content too).
function programScript(program) {
  return new RegExp(`/${program}-[0-9a-f]+\\.js$`);
}

// Opens the program's page in the context with its program's script left empty: the page lays
// itself out by itself, before and while its program runs (which never touches the canvas's size),
// so that the many screens are tried quickly; the contexts above run the programs.
async function openPage(context, program) {
  const page = await context.newPage();
  await page.route(programScript(program), (route) => route.fulfill({ contentType: 'text/javascript', body: '' }));
  await page.goto(`${served.url}${program}.html`, { waitUntil: 'load', timeout: WAIT_MS });
  return page;
}

// One program of each game (their pages differ only in their controls), as the site has them.
function programPerGame() {
  const seen = new Set();
  return readFileSync(new URL('../../packaging/programs.txt', import.meta.url), 'utf8').split('\n')
    .filter((line) => /^[a-z]/.test(line)).map((line) => line.trim().split(/\s+/))
    .filter(([, game]) => !seen.has(game) && seen.add(game)).map(([program]) => program);
}

// The window's size on the screen held so.
function windowOf([width, height], orientation) {
  return orientation === 'portrait' ? { width, height } : { width: height, height: width };
}

// In the page: the window's size, the canvas's box and the shown controls' boxes (Fullscreen among
// them where it is shown; in fullscreen those on the screen), and the page's scrolled size.
function measure() {
  const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; };
  const root = document.documentElement;
  return {
    ratio: devicePixelRatio, width: innerWidth, height: innerHeight, scrollWidth: root.scrollWidth,
    scrollHeight: root.scrollHeight, clientWidth: root.clientWidth, clientHeight: root.clientHeight,
    canvas: box(document.getElementById('screen')),
    controls: Array.from(document.querySelectorAll('#stage .control, #fullscreen'))
      .filter((c) => c.getClientRects().length > 0 && (!document.fullscreenElement || document.fullscreenElement.contains(c)))
      .map((c) => ({ name: c.id || c.dataset.code, ...box(c) })),
  };
}

// Fails unless the canvas is a whole number of device pixels wide, three quarters of that high.
function assertWholeDevicePixels(m, at) {
  const deviceWidth = m.canvas.width * m.ratio;
  assert.ok(Math.abs(deviceWidth - Math.round(deviceWidth)) < LAYOUT_SLACK, `${at}: the canvas is ${deviceWidth} device pixels wide`);
  assert.ok(Math.abs(m.canvas.height * m.ratio - Math.round(deviceWidth) * GAME_HEIGHT / GAME_WIDTH) < LAYOUT_SLACK,
    `${at}: the canvas is not 3/4 as high as wide in whole device pixels (${m.canvas.width}x${m.canvas.height} CSS pixels)`);
}

// Fails unless the canvas and every shown control lie inside the box (CSS pixels) and no control
// lies over the canvas.
function assertInside(m, inside, at) {
  for (const item of [{ name: 'the canvas', ...m.canvas }, ...m.controls]) {
    assert.ok(item.left >= inside.left - LAYOUT_SLACK && item.top >= inside.top - LAYOUT_SLACK &&
      item.right <= inside.right + LAYOUT_SLACK && item.bottom <= inside.bottom + LAYOUT_SLACK,
      `${at}: ${item.name} ${JSON.stringify(item)} is not inside ${JSON.stringify(inside)}`);
  }
  for (const c of m.controls) {
    assert.ok(!overlap(c, m.canvas), `${at}: ${c.name} ${JSON.stringify(c)} lies over the canvas ${JSON.stringify(m.canvas)}`);
  }
}

// True when two boxes overlap.
function overlap(a, b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The game's share of the side of the screen (width x height) that limits it.
function limitingShare(m) {
  return Math.max(m.canvas.width / m.width, m.canvas.height / m.height);
}

for (const screen of SCREENS) {
  for (const deviceScaleFactor of DENSITIES) {
    for (const orientation of ORIENTATIONS) {
      const viewport = windowOf(screen, orientation);
      const name = `${viewport.width}x${viewport.height} at ${deviceScaleFactor}x`;
      const [shareName, least] = orientation === 'portrait' ? ['width', PORTRAIT_WIDTH_SHARE] : ['height', LANDSCAPE_HEIGHT_SHARE];
      test(`${name} with touch: each game takes at least ${least * 100}% of the window's ${shareName}, in whole device pixels, its controls in the window and off it`, async () => {
        const context = await browser.newContext({ viewport, deviceScaleFactor, ...PHONE, serviceWorkers: 'block' });
        try {
          let smallest = Infinity;
          for (const program of programPerGame()) {
            const page = await openPage(context, program);
            const m = await page.evaluate(measure);
            const at = `${name}, ${program}`;
            assertWholeDevicePixels(m, at);
            assertInside(m, { left: 0, top: 0, right: m.clientWidth, bottom: m.clientHeight }, at);
            assert.ok(m.scrollWidth <= m.clientWidth && m.scrollHeight <= m.clientHeight, `${at}: the page scrolls`);
            const share = orientation === 'portrait' ? m.canvas.width / m.width : m.canvas.height / m.height;
            assert.ok(share >= least, `${at}: the canvas ${m.canvas.width}x${m.canvas.height} takes ${share} of the window's ${shareName}`);
            smallest = Math.min(smallest, share);
            await page.close();
          }
          shares.push({ screen: screen.join('x'), density: deviceScaleFactor, orientation, share: smallest });
        } finally {
          await context.close();
        }
      });
    }
  }
}

for (const screen of SCREENS) {
  for (const orientation of ORIENTATIONS) {
    const viewport = windowOf(screen, orientation);
    const sidewaysTablet = orientation === 'landscape' && screen[0] === TABLET_WIDTH;
    const least = sidewaysTablet ? SIDEWAYS_TABLET_FULLSCREEN_SHARE : FULLSCREEN_SHARE;
    test(`${viewport.width}x${viewport.height} at 3x with touch, in fullscreen: each game takes at least ${least * 100}% of the side that limits it`, async () => {
      const context = await browser.newContext({ viewport, deviceScaleFactor: 3, ...PHONE, serviceWorkers: 'block' });
      await context.addInitScript(() => {
        window.fullscreenChanges = 0;
        document.addEventListener('fullscreenchange', () => { window.fullscreenChanges++; });
      });
      try {
        let smallest = Infinity;
        for (const program of programPerGame()) {
          const page = await openPage(context, program);
          const button = await page.evaluate(() => { const r = document.getElementById('fullscreen').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; });
          await page.touchscreen.tap(...button);
          await waitFor(page, `${program}'s stage in fullscreen, laid out again`,
            () => document.fullscreenElement === document.getElementById('stage') && window.fullscreenChanges === 1);
          const m = await page.evaluate(measure);
          const at = `${viewport.width}x${viewport.height} in fullscreen, ${program}`;
          assertWholeDevicePixels(m, at);
          assertInside(m, { left: 0, top: 0, right: m.width, bottom: m.height }, at);
          const share = limitingShare(m);
          assert.ok(share >= least, `${at}: the canvas ${m.canvas.width}x${m.canvas.height} takes ${share} of the side that limits it`);
          smallest = Math.min(smallest, share);
          await page.close();
        }
        shares.push({ screen: screen.join('x'), density: 3, orientation: `${orientation}, fullscreen`, share: smallest });
      } finally {
        await context.close();
      }
    });
  }
}

test('a browser without the Fullscreen API (an iPhone\'s) shows no Fullscreen button, and the game fills the window without it', async () => {
  for (const orientation of ORIENTATIONS) {
    const viewport = windowOf(SCREENS[1], orientation);
    const context = await browser.newContext({ viewport, deviceScaleFactor: 3, ...PHONE, serviceWorkers: 'block' });
    try {
      await context.addInitScript(() => {
        delete Element.prototype.requestFullscreen;
        delete Document.prototype.fullscreenEnabled;
      });
      for (const program of programPerGame()) {
        const page = await openPage(context, program);
        const m = await page.evaluate(measure);
        const at = `${viewport.width}x${viewport.height} without the Fullscreen API, ${program}`;
        assert.deepEqual(m.controls.filter((c) => c.name === 'fullscreen'), [], `${at}: the Fullscreen button shows`);
        const share = orientation === 'portrait' ? m.canvas.width / m.width : m.canvas.height / m.height;
        assert.ok(share >= (orientation === 'portrait' ? PORTRAIT_WIDTH_SHARE : LANDSCAPE_HEIGHT_SHARE),
          `${at}: the canvas ${m.canvas.width}x${m.canvas.height} takes ${share} of the window`);
        await page.close();
      }
    } finally {
      await context.close();
    }
  }
});

for (const orientation of ORIENTATIONS) {
  test(`an iPhone's notch and home bar held ${orientation === 'portrait' ? 'upright' : 'sideways'}: the canvas and every control lie inside the safe area, in fullscreen too`, async () => {
    const viewport = windowOf(SCREENS[1], orientation);
    const insets = INSETS[orientation];
    const context = await browser.newContext({ viewport, deviceScaleFactor: 3, ...PHONE, serviceWorkers: 'block' });
    try {
      for (const program of programPerGame()) {
        const page = await context.newPage();
        await (await context.newCDPSession(page)).send('Emulation.setSafeAreaInsetsOverride', { insets });
        await page.route(programScript(program), (route) => route.fulfill({ contentType: 'text/javascript', body: '' }));
        await page.goto(`${served.url}${program}.html`, { waitUntil: 'load', timeout: WAIT_MS });
        const safe = { left: insets.left, top: insets.top, right: viewport.width - insets.right, bottom: viewport.height - insets.bottom };
        const m = await page.evaluate(measure);
        const at = `${viewport.width}x${viewport.height} with insets ${JSON.stringify(insets)}, ${program}`;
        assertWholeDevicePixels(m, at);
        assertInside(m, safe, at);
        const button = m.controls.find((c) => c.name === 'fullscreen');
        await page.touchscreen.tap((button.left + button.right) / 2, (button.top + button.bottom) / 2);
        await waitFor(page, `${program}'s stage in fullscreen`, () => document.fullscreenElement === document.getElementById('stage') &&
          !document.getElementById('layout').classList.contains('folded'));
        assertInside(await page.evaluate(measure), safe, `${at}, in fullscreen`);
        await page.close();
      }
    } finally {
      await context.close();
    }
  });
}

// In the page: the game's picture, and the screenshot (a PNG as base64) of the canvas's box, as
// RGBA pixels ({width, height, data}).
async function picturesOf(page, cdp) {
  const canvasPixels = () => page.evaluate(() => {
    const c = document.getElementById('screen');
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
  });
  const box = await page.evaluate(() => { const r = document.getElementById('screen').getBoundingClientRect(); return { x: r.left, y: r.top, width: r.width, height: r.height }; });
  const before = await canvasPixels();
  const shot = await cdp.send('Page.captureScreenshot', { format: 'png', clip: { ...box, scale: 1 } });
  const after = await canvasPixels();
  const shown = await page.evaluate(async (png) => {
    const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    return { width: c.width, height: c.height, data: Array.from(g.getImageData(0, 0, c.width, c.height).data) };
  }, shot.data);
  return { before, after, shown };
}

// The game pixels of its one-pixel lines that stood still over the screenshot, and whether the
// screenshot shows each: [{x, y, shown}].
function linePixels({ before, after, shown }) {
  const bright = (px, i) => Math.max(px[i], px[i + 1], px[i + 2]);
  const at = (x, y) => 4 * (y * GAME_WIDTH + x);
  const still = (x, y) => [0, 1, 2].every((c) => before[at(x, y) + c] === after[at(x, y) + c]);
  const dark = (x, y) => bright(before, at(x, y)) < DARK && still(x, y);
  const sx = shown.width / GAME_WIDTH;
  const sy = shown.height / GAME_HEIGHT;
  const lines = [];
  for (let y = 1; y < GAME_HEIGHT - 1; y++) {
    for (let x = 1; x < GAME_WIDTH - 1; x++) {
      const b = bright(before, at(x, y));
      if (b < LIT || !still(x, y) || !((dark(x - 1, y) && dark(x + 1, y)) || (dark(x, y - 1) && dark(x, y + 1)))) continue;
      let most = 0;
      for (let py = Math.floor(y * sy); py < Math.min(shown.height, Math.ceil((y + 1) * sy)); py++) {
        for (let px = Math.floor(x * sx); px < Math.min(shown.width, Math.ceil((x + 1) * sx)); px++) {
          most = Math.max(most, bright(shown.data, 4 * (py * shown.width + px)));
        }
      }
      lines.push({ x, y, shown: most >= SHOWN_SHARE * b });
    }
  }
  return lines;
}

test(`a page at 1x in a window of ${SMALL_WINDOW.width}x${SMALL_WINDOW.height}, its canvas smaller than the game: no one-pixel line of ${LINE_PROGRAMS.map((p) => p.program).join(', ')} vanishes from a screenshot`, async () => {
  const context = await browser.newContext({ viewport: SMALL_WINDOW, serviceWorkers: 'block' });
  try {
    for (const { program, keys } of LINE_PROGRAMS) {
      const page = await openProgram(context, program, keys.length === 0);
      for (const key of keys) {
        await page.keyboard.press(key);
        await waitFor(page, `${program}'s first picture after ${key}`, () => Module.arcadeStats && Module.arcadeStats.shown > 0);
      }
      const cdp = await context.newCDPSession(page);
      const scale = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width / 640);
      assert.ok(scale < 1, `${program}: the canvas's scale ${scale} is not below 1 in the small window`);
      const lines = linePixels(await picturesOf(page, cdp));
      assert.ok(lines.length >= FEWEST_LINE_PIXELS, `${program}: its picture has only ${lines.length} pixels of one-pixel lines`);
      const lost = lines.filter((p) => !p.shown);
      assert.deepEqual(lost.slice(0, 10), [], `${program} at a scale of ${scale}: ${lost.length} of its ${lines.length} line pixels vanish from the screenshot`);
      await page.close();
    }
  } finally {
    await context.close();
  }
});

after(() => {
  if (shares.length === 0) return;
  console.log('The game\'s least share over the games (portrait: of the window\'s width; landscape: of its height; fullscreen: of the side that limits it):');
  for (const { screen, density, orientation, share } of shares) {
    console.log(`  ${screen.padEnd(9)} ${density}x  ${orientation.padEnd(22)} ${(share * 100).toFixed(1)}%`);
  }
});
