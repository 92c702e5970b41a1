// The program pages in headless Chromium, sized as phones and desktops: the whole canvas shows at
// its largest size (a whole multiple of the game's size in device pixels where one fits) and
// nothing scrolls, the page's touches neither scroll, zoom nor select while the game runs, the
// pointer lands on the right game pixel at a size between whole ones, and the fullscreen button
// (by Tab, then Enter or Space) puts the stage in fullscreen, the canvas filling it, where an
// Escape leaves fullscreen and does not reach the game (on a phone, with its controls beside the
// canvas there, Quit leaves fullscreen first too).
//   ARCADE_WEB_BUILD=build-web node --test web/tests/page_fit.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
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
// The contexts the pages are sized in, and the canvas's width in device pixels each must get: on
// a phone the largest that fits beside the panel with the program's controls beside it or below it
// (landscape: 580 CSS pixels of the window's width and 374 of its height are left beside the
// panel; two thumbs of two controls, 126 pixels wide each with their gap, make 328 beside, and the
// right thumb's column of Quit, Start or Fire, 104 high, 262 below: 349.3, down to a step of 4, 348;
// the walled arena's cross of four, 188 wide, and Quit, 64, leave 328; the rock field's two rows
// under the right thumb, 174 high, leave 328 beside; ant and cannon's Quit leaves 516, and the
// height makes it 498.7, 496) or above it (portrait: the window's width less the margins, 374, down
// to 372); where a whole multiple fits, that.
const LANDSCAPE_WIDTHS = { moonguard: 348, moonguard_r: 348, turret: 348, turret_r: 348, rockfield: 328,
  skirmish: 328, skirmish_r: 328, antcannon: 496 };
const CONTEXTS = [
  { name: 'phone landscape', viewport: { width: 844, height: 390 }, ...PHONE, deviceWidth: LANDSCAPE_WIDTHS,
    allPrograms: true },
  { name: 'phone portrait', viewport: { width: 390, height: 844 }, ...PHONE, deviceWidth: 372, allPrograms: true },
  { name: 'phone landscape, 3 device pixels a CSS pixel', viewport: { width: 844, height: 390 }, ...PHONE,
    deviceScaleFactor: 3, deviceWidth: 2 * GAME_WIDTH },
  { name: 'large desktop', viewport: { width: 1600, height: 1100 }, deviceWidth: 2 * GAME_WIDTH },
  { name: 'small desktop', viewport: { width: 1000, height: 700 }, deviceWidth: GAME_WIDTH },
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
    await waitFor(page, `${program} running`, () => window.Module && Module.calledRun === true);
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
        assert.equal(m.rendering, 'pixelated', `${at}: the canvas's pixels are not kept sharp`);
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
