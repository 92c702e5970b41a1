// The program page's input (after page.js, the hub): on a touch screen it shows the on-screen
// controls the page names under each thumb, and a touch on the canvas aims or points where the
// game reads the mouse; a gamepad presses the same keys and its right stick and trigger aim. They
// reach the program as the keyboard and the mouse do: the page sends the canvas their events.
// What is held has one table: the controls' fingers, the keyboard, the pointer and the pads each
// press and let go of a key (or the left mouse button) there, and the program hears a press when
// the first holder takes it and a release when the last lets go.
(function (hub) {
  'use strict';

  // A gamepad's buttons in the standard mapping, by the part of the controls each presses: the
  // d-pad, the bottom face button, Back (Select); its right trigger; and its sticks' axes.
  var PAD_BUTTONS = { up: 12, down: 13, left: 14, right: 15, a: 0, back: 8 };
  var PAD_TRIGGER = 7;
  var LEFT_STICK_X = 0;
  var LEFT_STICK_Y = 1;
  var RIGHT_STICK_X = 2;
  var RIGHT_STICK_Y = 3;
  // A button pressed further than this counts as pressed.
  var BUTTON_PRESS = 0.5;
  // The left stick presses a direction once pushed further than STICK_PRESS, and lets go of it once
  // back under STICK_RELEASE, so that a stick resting near the threshold does not flicker.
  var STICK_PRESS = 0.5;
  var STICK_RELEASE = 0.4;
  // A right stick moves the pointer once past its dead zone (each pad's own, on each axis), at full
  // tilt this many game pixels a second.
  var STICK_DEAD_ZONE = 0.2;
  var AIM_SPEED = 480;
  // The longest frame a stick's motion counts, in milliseconds (the page may have stood still).
  var LONGEST_AIM_FRAME = 50;
  // The parts of a gamepad that a group of controls lies as a cross with when it has them all, and
  // that the left stick presses.
  var DIRECTIONS = ['up', 'down', 'left', 'right'];
  // The table's name of the left mouse button, and of the keyboard and the mouse as holders.
  var BUTTON = 'mouse button';
  var KEYBOARD = 'keyboard';
  var MOUSE = 'mouse';

  var GAME_WIDTH = hub.GAME_WIDTH;
  var GAME_HEIGHT = hub.GAME_HEIGHT;
  var canvas = hub.canvas;
  var thumbs = hub.thumbs;
  var canvasTouch = hub.canvasTouch;
  // The on-screen controls, made at the page's start.
  var controls = [];
  // The table of what is held: each key (its KeyboardEvent.code) or BUTTON with who holds it
  // ({holder: true}): the keyboard, the mouse, a finger ("finger <pointerId>") or a pad's part
  // ("pad <index> <part>").
  var held = {};
  // The fingers down, by pointerId: where they are, what lies under them (a control, the canvas or
  // null), and whether they hold it (a finger that something came under holds nothing).
  var fingers = {};
  // The finger on the canvas (its pointerId), or null.
  var canvasFinger = null;
  // The pads read, by index: the parts they press ({part: true}), the directions their left stick
  // presses, and whether their right trigger holds the button.
  var pads = {};
  // The pads without the standard mapping that the page has named ({id: true}).
  var padsNamed = {};
  // The pointer the pads lead in game pixels, whether they are polled at each animation frame, and
  // the time of the last poll.
  var padPointer = { x: GAME_WIDTH / 2, y: GAME_HEIGHT / 2 };
  var padPolling = false;
  var padFrameAt = 0;

  // Makes the on-screen controls the page names (its data-controls, packaging/keys.txt's "CODE
  // LABEL THUMB PAD" parted by commas) from the page's template: each in its thumb's group, those
  // of the top at the top of the right thumb's column; a group with all four directions lies as a
  // cross.
  function makeControls() {
    var template = document.getElementById('control-template').content.firstElementChild;
    var groups = { left: thumbs[0].querySelector('.group'), right: thumbs[1].querySelector('.group') };
    var named = (document.body.getAttribute('data-controls') || '').split(',');
    named.forEach(function (text) {
      var fields = text.trim().split(/\s+/);
      if (fields.length !== 4) {
        return;
      }
      var control = template.cloneNode(true);
      control.setAttribute('data-code', fields[0]);
      control.setAttribute('data-pad', fields[3]);
      control.setAttribute('aria-label', fields[0].replace(/^(Arrow|Key)/, ''));
      control.textContent = fields[1];
      if (fields[2] === 'top') {
        thumbs[1].insertBefore(control, groups.right);
      } else {
        groups[fields[2]].appendChild(control);
      }
      controls.push(control);
    });
    Object.keys(groups).forEach(function (thumb) {
      var group = groups[thumb];
      var cross = DIRECTIONS.every(function (part) { return group.querySelector('[data-pad="' + part + '"]'); });
      group.classList.toggle('cross', cross);
    });
  }

  // The key's name (KeyboardEvent.key) as a keyboard gives it with the key's code.
  function keyOf(code) {
    if (code === 'Space') {
      return ' ';
    }
    var letter = /^Key([A-Z])$/.exec(code);
    return letter ? letter[1].toLowerCase() : code;
  }

  // Sends the canvas a key's press or release (type keydown or keyup), as the keyboard does.
  function sendKey(type, code) {
    canvas.dispatchEvent(new KeyboardEvent(type, { code: code, key: keyOf(code), bubbles: true, cancelable: true }));
  }

  // Sends the canvas a mouse event (mousedown, mousemove or mouseup of the left button) at a point
  // of the page; the program takes it as the mouse's. It is made as a PointerEvent, which keeps the
  // fraction of a CSS pixel that a MouseEvent drops, so that it lands on the game pixel touched.
  function sendMouse(type, clientX, clientY, down) {
    canvas.dispatchEvent(new PointerEvent(type, {
      clientX: clientX, clientY: clientY, button: 0, buttons: down ? 1 : 0, bubbles: true, cancelable: true
    }));
  }

  // Sends the program the press or release of a key or of BUTTON (at the point, or the page's
  // corner when the holder has none).
  function send(key, down, point) {
    if (key === BUTTON) {
      sendMouse(down ? 'mousedown' : 'mouseup', point ? point.x : 0, point ? point.y : 0, down);
    } else {
      sendKey(down ? 'keydown' : 'keyup', key);
    }
  }

  // Marks the controls of a key as held or not.
  function showHeld(key) {
    controls.forEach(function (control) {
      if (control.getAttribute('data-code') === key) {
        control.classList.toggle('held', Boolean(held[key]));
      }
    });
  }

  // Whether a key is held by someone other than the holder.
  function heldByOthers(key, holder) {
    return Boolean(held[key]) && Object.keys(held[key]).some(function (other) { return other !== holder; });
  }

  // A holder takes hold of a key: the program hears the press when no one held it, sent by the
  // page unless the holder's own event (the keyboard's, the mouse's) carries it.
  function take(key, holder, point, own) {
    if (hub.ended || (held[key] && held[key][holder])) {
      return;
    }
    var first = !held[key];
    held[key] = held[key] || {};
    held[key][holder] = true;
    if (first && !own) {
      send(key, true, point);
    }
    showHeld(key);
  }

  // A holder lets go of a key: the program hears the release when no one holds it any more, sent
  // by the page unless the holder's own event carries it. Every way of letting go comes here.
  function drop(key, holder, point, own) {
    if (!held[key] || !held[key][holder]) {
      return;
    }
    delete held[key][holder];
    if (Object.keys(held[key]).length === 0) {
      delete held[key];
      if (!own) {
        send(key, false, point);
      }
    }
    showHeld(key);
  }

  // Lets go of every key each holder the test picks holds.
  function dropAll(picked) {
    Object.keys(held).forEach(function (key) {
      Object.keys(held[key] || {}).forEach(function (holder) {
        if (picked(holder)) {
          drop(key, holder, null, false);
        }
      });
    });
  }

  // Lets go of everything held: the page no longer hears the releases (it is hidden, it or the
  // canvas lost the focus, or the program ended). A finger still down holds nothing until it
  // slides onto another control; a gamepad still held presses again at its next poll.
  function letGoOfAll() {
    dropAll(function () { return true; });
    Object.keys(fingers).forEach(function (id) { fingers[id].holding = false; });
    canvasFinger = null;
    Object.keys(pads).forEach(function (index) { delete pads[index]; });
  }

  // The record of the event's finger, made when it is new, at the event's point.
  function fingerOf(e) {
    var finger = fingers[e.pointerId] || (fingers[e.pointerId] = { on: null, holding: false });
    finger.x = e.clientX;
    finger.y = e.clientY;
    return finger;
  }

  // The holder's name of a finger.
  function fingerName(pointerId) {
    return 'finger ' + pointerId;
  }

  // Follows every finger on the page: where it is, and its record gone when it lifts.
  function followFingers() {
    var track = function (e) {
      if (e.pointerType !== 'mouse') {
        fingerOf(e);
      }
    };
    var forget = function (e) {
      delete fingers[e.pointerId];
    };
    window.addEventListener('pointerdown', track, true);
    window.addEventListener('pointermove', track, true);
    window.addEventListener('pointerup', forget);
    window.addEventListener('pointercancel', forget);
  }

  // A control holds its key from a finger's touch until the finger lifts or leaves it or the touch
  // is cancelled; a finger slid onto it from elsewhere holds it too, but not one it came under
  // while the layout changed. The canvas keeps the focus.
  function wireControl(control) {
    var code = control.getAttribute('data-code');
    var hold = function (e) {
      e.preventDefault();
      if (control.hasPointerCapture(e.pointerId)) {
        control.releasePointerCapture(e.pointerId);
      }
      var finger = fingerOf(e);
      finger.on = control;
      finger.holding = true;
      take(code, fingerName(e.pointerId), null, false);
    };
    var letGoOf = function (e) {
      var finger = fingers[e.pointerId];
      if (finger && finger.on === control) {
        finger.on = null;
        finger.holding = false;
      }
      drop(code, fingerName(e.pointerId), null, false);
    };
    control.addEventListener('pointerdown', hold);
    control.addEventListener('pointerenter', function (e) {
      var finger = fingers[e.pointerId];
      if (e.pointerType === 'mouse' || !e.buttons || (finger && finger.on === control && !finger.holding)) {
        return;
      }
      hold(e);
    });
    control.addEventListener('pointerup', letGoOf);
    control.addEventListener('pointercancel', letGoOf);
    control.addEventListener('pointerleave', letGoOf);
    control.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  }

  // A finger on the canvas: where the game aims with the mouse it holds the left button at the
  // touched point until it lifts; where the game follows the pointer it leads it.
  function wireCanvasTouch() {
    canvas.addEventListener('pointerdown', function (e) {
      if (e.pointerType === 'mouse' || canvasFinger !== null || hub.ended) {
        return;
      }
      e.preventDefault();
      canvasFinger = e.pointerId;
      var finger = fingerOf(e);
      finger.on = canvas;
      finger.holding = true;
      if (canvasTouch === 'aim' && !held[BUTTON]) {
        take(BUTTON, fingerName(e.pointerId), { x: e.clientX, y: e.clientY }, false);
      } else {
        sendMouse('mousemove', e.clientX, e.clientY, Boolean(held[BUTTON]));
        if (canvasTouch === 'aim') {
          take(BUTTON, fingerName(e.pointerId), null, false);
        }
      }
    });
    canvas.addEventListener('pointermove', function (e) {
      if (e.pointerId === canvasFinger) {
        sendMouse('mousemove', e.clientX, e.clientY, Boolean(held[BUTTON]));
      }
    });
    var lift = function (e) {
      if (e.pointerId !== canvasFinger) {
        return;
      }
      canvasFinger = null;
      drop(BUTTON, fingerName(e.pointerId), { x: e.clientX, y: e.clientY }, false);
    };
    canvas.addEventListener('pointerup', lift);
    canvas.addEventListener('pointercancel', lift);
  }

  // After the layout changed: a finger that what it held moved away from lets go of it, and what
  // came under a resting finger is not pressed (it is only noted as under it).
  function afterLayout() {
    Object.keys(fingers).forEach(function (id) {
      var finger = fingers[id];
      var element = document.elementFromPoint(finger.x, finger.y);
      var under = element === canvas ? canvas : element && element.closest('.control');
      if (under === finger.on) {
        return;
      }
      if (finger.holding && finger.on === canvas) {
        canvasFinger = null;
        drop(BUTTON, fingerName(id), null, false);
      } else if (finger.holding && finger.on) {
        drop(finger.on.getAttribute('data-code'), fingerName(id), null, false);
      }
      finger.on = under || null;
      finger.holding = false;
    });
  }

  // The keyboard's and the mouse's own presses and releases on the canvas are held in the table
  // too: one that another holder already gave, or whose release another holder still keeps, is
  // kept from the program.
  function wireKeyboardAndMouse() {
    var keep = function (e) {
      e.preventDefault();
      e.stopPropagation();
    };
    window.addEventListener('keydown', function (e) {
      if (!e.isTrusted || e.target !== canvas || !e.code || hub.ended) {
        return;
      }
      var others = heldByOthers(e.code, KEYBOARD);
      take(e.code, KEYBOARD, null, true);
      if (others) {
        keep(e);
      }
    }, true);
    window.addEventListener('keyup', function (e) {
      if (!e.isTrusted || !held[e.code] || !held[e.code][KEYBOARD]) {
        return;
      }
      var others = heldByOthers(e.code, KEYBOARD);
      drop(e.code, KEYBOARD, null, true);
      if (others) {
        keep(e);
      }
    }, true);
    window.addEventListener('mousedown', function (e) {
      if (!e.isTrusted || e.target !== canvas || e.button !== 0 || hub.ended) {
        return;
      }
      var others = heldByOthers(BUTTON, MOUSE);
      take(BUTTON, MOUSE, null, true);
      if (others) {
        keep(e);
      }
    }, true);
    window.addEventListener('mouseup', function (e) {
      if (!e.isTrusted || e.button !== 0 || !held[BUTTON] || !held[BUTTON][MOUSE]) {
        return;
      }
      var others = heldByOthers(BUTTON, MOUSE);
      drop(BUTTON, MOUSE, null, true);
      if (others) {
        keep(e);
      }
    }, true);
  }

  // Shows the controls under each thumb that has any, or hides them all.
  function showControls(shown) {
    thumbs.forEach(function (thumb) {
      thumb.hidden = !shown || !thumb.querySelector('.control');
    });
  }

  // Whether a gamepad's button is pressed.
  function padPressed(pad, index) {
    var button = pad.buttons[index];
    return Boolean(button) && (button.pressed || button.value > BUTTON_PRESS);
  }

  // The holder's name of a pad's part.
  function padName(index, part) {
    return 'pad ' + index + ' ' + part;
  }

  // Presses or lets go of the keys of the controls the pad's part presses.
  function pressPart(index, part, down) {
    controls.forEach(function (control) {
      if (control.getAttribute('data-pad') === part) {
        var code = control.getAttribute('data-code');
        if (down) {
          take(code, padName(index, part), null, false);
        } else {
          drop(code, padName(index, part), null, false);
        }
      }
    });
  }

  // Reads one pad in the standard mapping: its parts press and let go of their controls' keys (its
  // left stick with STICK_RELEASE's hysteresis), its right stick past its own dead zone is added to
  // the aim, and its trigger is noted; returns the pad's state.
  function readPad(pad, aim) {
    var state = pads[pad.index] || (pads[pad.index] = { parts: {}, stick: {}, trigger: false });
    var x = pad.axes[LEFT_STICK_X] || 0;
    var y = pad.axes[LEFT_STICK_Y] || 0;
    var along = { up: -y, down: y, left: -x, right: x };
    DIRECTIONS.forEach(function (part) {
      state.stick[part] = along[part] > (state.stick[part] ? STICK_RELEASE : STICK_PRESS);
    });
    Object.keys(PAD_BUTTONS).forEach(function (part) {
      var down = padPressed(pad, PAD_BUTTONS[part]) || Boolean(state.stick[part]);
      if (down !== Boolean(state.parts[part])) {
        state.parts[part] = down;
        pressPart(pad.index, part, down);
      }
    });
    aim.x += pastDeadZone(pad.axes[RIGHT_STICK_X] || 0);
    aim.y += pastDeadZone(pad.axes[RIGHT_STICK_Y] || 0);
    state.triggerNow = padPressed(pad, PAD_TRIGGER);
    return state;
  }

  // Forgets a pad that is gone: it lets go of all it held.
  function forgetPad(index) {
    var prefix = padName(index, '');
    dropAll(function (holder) { return holder.indexOf(prefix) === 0; });
    delete pads[index];
  }

  // Names on the page, once, a pad whose buttons the browser gives in another mapping than the
  // standard one, which the page cannot read.
  function nameUnreadPad(pad) {
    if (!padsNamed[pad.id]) {
      padsNamed[pad.id] = true;
      hub.say('The gamepad "' + pad.id + '" has no standard mapping: the page cannot read it.', false);
    }
  }

  // The stick's value past its dead zone, from 0 to 1 either way.
  function pastDeadZone(value) {
    var size = Math.abs(value);
    return size <= STICK_DEAD_ZONE ? 0 : Math.sign(value) * Math.min(1, (size - STICK_DEAD_ZONE) / (1 - STICK_DEAD_ZONE));
  }

  // Moves the pointer the gamepads lead by their right sticks' aim over a frame of ms, where the
  // game reads the mouse; returns its point on the page.
  function aimWithPads(aim, ms) {
    var box = canvas.getBoundingClientRect();
    var dx = Math.max(-1, Math.min(1, aim.x));
    var dy = Math.max(-1, Math.min(1, aim.y));
    var step = AIM_SPEED * Math.min(ms, LONGEST_AIM_FRAME) / 1000;
    padPointer.x = Math.max(0, Math.min(GAME_WIDTH - 1, padPointer.x + dx * step));
    padPointer.y = Math.max(0, Math.min(GAME_HEIGHT - 1, padPointer.y + dy * step));
    var point = {
      x: box.left + (Math.floor(padPointer.x) + 0.5) * box.width / GAME_WIDTH,
      y: box.top + (Math.floor(padPointer.y) + 0.5) * box.height / GAME_HEIGHT
    };
    if (canvasTouch && (dx !== 0 || dy !== 0)) {
      sendMouse('mousemove', point.x, point.y, Boolean(held[BUTTON]));
    }
    return point;
  }

  // Reads the gamepads at each animation frame while one is connected: their parts press the keys
  // of the controls named so, their right sticks move the pointer and their triggers hold the
  // left button where the game aims; a pad gone lets go of what it held.
  function pollPads(time) {
    var list = navigator.getGamepads ? Array.prototype.slice.call(navigator.getGamepads()) : [];
    var aim = { x: 0, y: 0 };
    var read = [];
    var connected = {};
    list.forEach(function (pad) {
      if (!pad || !pad.connected) {
        return;
      }
      connected[pad.index] = true;
      if (pad.mapping === 'standard') {
        read.push(readPad(pad, aim));
      } else {
        nameUnreadPad(pad);
      }
    });
    Object.keys(pads).forEach(function (index) {
      if (!connected[index]) {
        forgetPad(index);
      }
    });
    var point = aimWithPads(aim, padFrameAt ? time - padFrameAt : 0);
    Object.keys(pads).forEach(function (index) {
      var state = pads[index];
      var trigger = canvasTouch === 'aim' && state.triggerNow;
      if (trigger !== state.trigger) {
        state.trigger = trigger;
        if (trigger) {
          take(BUTTON, padName(index, 'trigger'), point, false);
        } else {
          drop(BUTTON, padName(index, 'trigger'), point, false);
        }
      }
    });
    padFrameAt = time;
    padPolling = Object.keys(connected).length > 0 && !hub.ended;
    if (padPolling) {
      requestAnimationFrame(pollPads);
    } else {
      padFrameAt = 0;
    }
  }

  // Starts reading the gamepads, once one is connected.
  function startPads() {
    if (!padPolling && !hub.ended) {
      padPolling = true;
      requestAnimationFrame(pollPads);
    }
  }

  // Makes the controls and shows them on a touch screen, and listens to the fingers, the keyboard,
  // the mouse and the gamepads, and to every way of letting go.
  function start() {
    makeControls();
    showControls(hub.touchScreen);
    followFingers();
    controls.forEach(wireControl);
    if (canvasTouch) {
      wireCanvasTouch();
    }
    wireKeyboardAndMouse();
    // A touch on the stage is the page's own: the browser neither scrolls, zooms nor opens a menu
    // for it, nor makes mouse events of it. (A touch it might scroll for has Chromium hold the
    // page's timers back, and with them the program, for up to a tenth of a second.)
    hub.stage.addEventListener('touchstart', function (e) {
      if (!hub.ended) {
        e.preventDefault();
      }
    }, { passive: false });
    window.addEventListener('gamepadconnected', startPads);
    window.addEventListener('gamepaddisconnected', function (e) {
      if (e.gamepad) {
        forgetPad(e.gamepad.index);
      }
    });
    // What is held when the page is hidden, or it or the canvas loses the focus, is let go: the
    // program lets go of its keys then too.
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) {
        letGoOfAll();
      }
    });
    window.addEventListener('blur', letGoOfAll);
    canvas.addEventListener('blur', letGoOfAll);
  }

  // Once the program has stopped, lets go of what is held and hides the controls.
  function end() {
    letGoOfAll();
    showControls(false);
  }

  hub.on('start', start);
  hub.on('layout', afterLayout);
  hub.on('end', end);
})(PageHub);
