// Input without a keyboard or mouse for the browser tests: fingers on a touch screen, sent through
// the Chrome DevTools Protocol so that several are down at once, and a scripted gamepad in the
// page (headless Chromium has no device of either).

// The size of a finger's touch, in CSS pixels.
const FINGER_RADIUS = 4;
// The scripted pad's buttons by the controls' data-pad names (the standard mapping), and its
// number of buttons and of axes.
export const PAD_BUTTONS = { up: 12, down: 13, left: 14, right: 15, a: 0, back: 8 };
const PAD_BUTTON_COUNT = 17;
const PAD_AXIS_COUNT = 4;
// The standard pad's right trigger and sticks' axes.
export const PAD_TRIGGER = 7;
export const PAD_AXES = { leftX: 0, leftY: 1, rightX: 2, rightY: 3 };

// The fingers on one page's touch screen, by name, each with its own id while it is down.
export class TouchScreen {
  // Sends through the page's CDP session.
  constructor(cdp) {
    this.cdp = cdp;
    this.fingers = new Map();
    this.nextId = 1;
  }

  // Sends a touch event: a finger put down or moved lists every finger down (Chromium tells the
  // page of those that came or moved since the last event), a finger lifted lists only that one.
  async send(type, list) {
    const touchPoints = list.map((f) => ({ x: f.x, y: f.y, id: f.id, radiusX: FINGER_RADIUS, radiusY: FINGER_RADIUS, force: 1 }));
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  }

  // True while the named finger is down.
  has(name) {
    return this.fingers.has(name);
  }

  // Puts the named finger down at the CSS point, or moves it there when it is down already.
  async at(name, x, y) {
    const f = this.fingers.get(name);
    if (f) {
      f.x = x;
      f.y = y;
      await this.send('touchMove', [...this.fingers.values()]);
    } else {
      this.fingers.set(name, { id: this.nextId++, x, y });
      await this.send('touchStart', [...this.fingers.values()]);
    }
  }

  // Lifts the named finger; the others stay down.
  async up(name) {
    const f = this.fingers.get(name);
    if (!f) throw new Error(`no finger is down on ${name}`);
    this.fingers.delete(name);
    await this.send('touchEnd', [f]);
  }

  // Cancels every finger down, as when the system takes the touches.
  async cancel() {
    this.fingers.clear();
    await this.send('touchCancel', []);
  }
}

// In the page before its scripts: gamepads at rest, one for each mapping listed ('standard' or
// another), kept on window.arcadeTestPad, which navigator.getGamepads() gives (a pad gone as
// null); set() changes one of a pad's buttons or axes, connect() and disconnect() tell the page
// that a pad came or went.
function scriptPad([buttons, axes, mappings]) {
  const pads = mappings.map((mapping, index) => ({ id: `test pad ${index}`, index, connected: true, mapping,
    timestamp: 0, buttons: Array.from({ length: buttons }, () => ({ pressed: false, touched: false, value: 0 })),
    axes: new Array(axes).fill(0) }));
  const list = [...pads];
  navigator.getGamepads = () => [...list];
  const tell = (type, pad) => {
    const e = new Event(type);
    e.gamepad = pad;
    window.dispatchEvent(e);
  };
  window.arcadeTestPad = {
    connect(i = 0) {
      list[i] = pads[i];
      pads[i].connected = true;
      tell('gamepadconnected', pads[i]);
    },
    disconnect(i = 0) {
      list[i] = null;
      pads[i].connected = false;
      tell('gamepaddisconnected', pads[i]);
    },
    set(kind, n, value, i = 0) {
      const pad = pads[i];
      if (kind === 'button') pad.buttons[n] = { pressed: value > 0.5, touched: value > 0, value };
      else pad.axes[n] = value;
      pad.timestamp = performance.now();
    },
  };
}

// Gives the page (before its scripts, in every document it loads) the scripted pads, one for each
// mapping listed.
export function addScriptedPad(page, mappings = ['standard']) {
  return page.addInitScript(scriptPad, [PAD_BUTTON_COUNT, PAD_AXIS_COUNT, mappings]);
}

// Tells the page that the scripted pad (the first, or the one of the index) came.
export function connectPad(page, index = 0) {
  return page.evaluate((i) => window.arcadeTestPad.connect(i), index);
}

// Tells the page that the scripted pad of the index went.
export function disconnectPad(page, index = 0) {
  return page.evaluate((i) => window.arcadeTestPad.disconnect(i), index);
}

// Sets one of a scripted pad's buttons ('button') or axes ('axis') to the value.
export async function setPad(page, kind, n, value, index = 0) {
  const ok = await page.evaluate(([k, i, v, p]) => {
    if (!window.arcadeTestPad) return false;
    window.arcadeTestPad.set(k, i, v, p);
    return true;
  }, [kind, n, value, index]);
  if (!ok) throw new Error('the page has no scripted pad');
}
