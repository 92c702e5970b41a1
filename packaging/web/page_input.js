// The program page's input without a keyboard or mouse (after page.js, the hub): on a touch screen
// it shows the on-screen controls the page names under each thumb, and a touch on the canvas aims
// or points where the game reads the mouse; a gamepad presses the same keys. Both reach the
// program as the keyboard and the mouse do: the page sends the canvas their events.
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
  // A stick pushed further than this presses the direction; a right stick moves the pointer once
  // past its dead zone, at full tilt this many game pixels a second.
  var STICK_PRESS = 0.5;
  var STICK_DEAD_ZONE = 0.2;
  var AIM_SPEED = 480;
  // The longest frame a stick's motion counts, in milliseconds (the page may have stood still).
  var LONGEST_AIM_FRAME = 50;
  // The parts of a gamepad that a group of controls lies as a cross with when it has them all.
  var DIRECTIONS = ['up', 'down', 'left', 'right'];

  var GAME_WIDTH = hub.GAME_WIDTH;
  var GAME_HEIGHT = hub.GAME_HEIGHT;
  var canvas = hub.canvas;
  var thumbs = hub.thumbs;
  var canvasTouch = hub.canvasTouch;
  // The on-screen controls, made at the page's start.
  var controls = [];
  // The keys the controls and gamepads hold, each with who holds it ({code: {holder: true}}).
  var holders = {};
  // The finger on the canvas (its pointerId), or null.
  var canvasFinger = null;
  // The gamepads' parts held ({part: true}), the pointer they lead in game pixels, whether the
  // right trigger holds the mouse button, and whether they are polled at each animation frame.
  var padHeld = {};
  var padPointer = { x: GAME_WIDTH / 2, y: GAME_HEIGHT / 2 };
  var padTrigger = false;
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

  // Marks the controls of a key as held or not.
  function showHeld(code) {
    controls.forEach(function (control) {
      if (control.getAttribute('data-code') === code) {
        control.classList.toggle('held', Boolean(holders[code]));
      }
    });
  }

  // A holder (a finger, a gamepad's part) takes hold of a key: its press goes to the program when
  // no one held it.
  function press(code, holder) {
    if (hub.ended) {
      return;
    }
    if (!holders[code]) {
      holders[code] = {};
      sendKey('keydown', code);
    }
    holders[code][holder] = true;
    showHeld(code);
  }

  // A holder lets go of a key: its release goes to the program when no one holds it any more.
  function release(code, holder) {
    if (!holders[code] || !holders[code][holder]) {
      return;
    }
    delete holders[code][holder];
    if (Object.keys(holders[code]).length === 0) {
      delete holders[code];
      sendKey('keyup', code);
    }
    showHeld(code);
  }

  // Sends the canvas a mouse event (mousedown, mousemove or mouseup of the left button) at a point
  // of the page; the program takes it as the mouse's. It is made as a PointerEvent, which keeps the
  // fraction of a CSS pixel that a MouseEvent drops, so that it lands on the game pixel touched.
  function sendMouse(type, clientX, clientY, held) {
    canvas.dispatchEvent(new PointerEvent(type, {
      clientX: clientX, clientY: clientY, button: 0, buttons: held ? 1 : 0, bubbles: true, cancelable: true
    }));
  }

  // Lets go of everything the controls, the finger on the canvas and the gamepads hold: the page no
  // longer hears their releases (it is hidden, or lost the focus, or the program ended). A gamepad
  // still held presses again at its next poll.
  function letGo() {
    Object.keys(holders).forEach(function (code) {
      delete holders[code];
      sendKey('keyup', code);
      showHeld(code);
    });
    padHeld = {};
    if ((canvasFinger !== null || padTrigger) && canvasTouch === 'aim') {
      sendMouse('mouseup', 0, 0, false);
    }
    canvasFinger = null;
    padTrigger = false;
  }

  // A control holds its key from a finger's touch until the finger lifts or leaves it or the touch
  // is cancelled; a finger slid onto it from elsewhere holds it too. The canvas keeps the focus.
  function wireControl(control) {
    var code = control.getAttribute('data-code');
    var hold = function (e) {
      e.preventDefault();
      if (control.hasPointerCapture(e.pointerId)) {
        control.releasePointerCapture(e.pointerId);
      }
      press(code, 'finger ' + e.pointerId);
    };
    var letGoOf = function (e) {
      release(code, 'finger ' + e.pointerId);
    };
    control.addEventListener('pointerdown', hold);
    control.addEventListener('pointerenter', function (e) {
      if (e.pointerType !== 'mouse' && e.buttons) {
        hold(e);
      }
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
      sendMouse(canvasTouch === 'aim' ? 'mousedown' : 'mousemove', e.clientX, e.clientY, canvasTouch === 'aim');
    });
    canvas.addEventListener('pointermove', function (e) {
      if (e.pointerId === canvasFinger) {
        sendMouse('mousemove', e.clientX, e.clientY, canvasTouch === 'aim');
      }
    });
    var lift = function (e) {
      if (e.pointerId !== canvasFinger) {
        return;
      }
      canvasFinger = null;
      if (canvasTouch === 'aim') {
        sendMouse('mouseup', e.clientX, e.clientY, false);
      }
    };
    canvas.addEventListener('pointerup', lift);
    canvas.addEventListener('pointercancel', lift);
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
    return Boolean(button) && (button.pressed || button.value > STICK_PRESS);
  }

  // The part of the controls a gamepad in the standard mapping presses ({part: true}), its right
  // stick's axes and whether its right trigger is held, added to what the others gave.
  function readPad(pad, now) {
    var x = pad.axes[LEFT_STICK_X] || 0;
    var y = pad.axes[LEFT_STICK_Y] || 0;
    var sticks = { up: y < -STICK_PRESS, down: y > STICK_PRESS, left: x < -STICK_PRESS, right: x > STICK_PRESS };
    Object.keys(PAD_BUTTONS).forEach(function (part) {
      if (padPressed(pad, PAD_BUTTONS[part]) || sticks[part]) {
        now.parts[part] = true;
      }
    });
    now.aimX += pad.axes[RIGHT_STICK_X] || 0;
    now.aimY += pad.axes[RIGHT_STICK_Y] || 0;
    now.trigger = now.trigger || padPressed(pad, PAD_TRIGGER);
  }

  // The stick's value past its dead zone, from 0 to 1 either way.
  function pastDeadZone(value) {
    var size = Math.abs(value);
    return size <= STICK_DEAD_ZONE ? 0 : Math.sign(value) * Math.min(1, (size - STICK_DEAD_ZONE) / (1 - STICK_DEAD_ZONE));
  }

  // Moves the pointer the gamepads lead by their right sticks over a frame of ms, and holds the
  // left button while a right trigger is held, where the game reads the mouse.
  function aimWithPad(now, ms) {
    if (!canvasTouch) {
      return;
    }
    var dx = pastDeadZone(now.aimX);
    var dy = pastDeadZone(now.aimY);
    var trigger = canvasTouch === 'aim' && now.trigger;
    if (dx === 0 && dy === 0 && trigger === padTrigger) {
      return;
    }
    var step = AIM_SPEED * Math.min(ms, LONGEST_AIM_FRAME) / 1000;
    padPointer.x = Math.max(0, Math.min(GAME_WIDTH - 1, padPointer.x + dx * step));
    padPointer.y = Math.max(0, Math.min(GAME_HEIGHT - 1, padPointer.y + dy * step));
    var box = canvas.getBoundingClientRect();
    var clientX = box.left + (Math.floor(padPointer.x) + 0.5) * box.width / GAME_WIDTH;
    var clientY = box.top + (Math.floor(padPointer.y) + 0.5) * box.height / GAME_HEIGHT;
    sendMouse('mousemove', clientX, clientY, padTrigger);
    if (trigger !== padTrigger) {
      padTrigger = trigger;
      sendMouse(trigger ? 'mousedown' : 'mouseup', clientX, clientY, trigger);
    }
  }

  // Reads the gamepads at each animation frame while one is connected: their parts press the keys
  // of the controls named so, and their right sticks and triggers aim.
  function pollPads(time) {
    var pads = navigator.getGamepads ? Array.prototype.slice.call(navigator.getGamepads()) : [];
    var now = { parts: {}, aimX: 0, aimY: 0, trigger: false };
    var connected = false;
    pads.forEach(function (pad) {
      if (pad && pad.connected) {
        connected = true;
        if (pad.mapping === 'standard') {
          readPad(pad, now);
        }
      }
    });
    controls.forEach(function (control) {
      var part = control.getAttribute('data-pad');
      var code = control.getAttribute('data-code');
      if (now.parts[part] && !padHeld[part]) {
        press(code, 'pad ' + part);
      } else if (!now.parts[part] && padHeld[part]) {
        release(code, 'pad ' + part);
      }
    });
    padHeld = now.parts;
    aimWithPad(now, padFrameAt ? time - padFrameAt : 0);
    padFrameAt = time;
    padPolling = connected && !hub.ended;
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

  // Makes the controls and shows them on a touch screen, and listens to the fingers and gamepads.
  function start() {
    makeControls();
    showControls(hub.touchScreen);
    controls.forEach(wireControl);
    if (canvasTouch) {
      wireCanvasTouch();
    }
    // A touch on the stage is the page's own: the browser neither scrolls, zooms nor opens a menu
    // for it, nor makes mouse events of it. (A touch it might scroll for has Chromium hold the
    // page's timers back, and with them the program, for up to a tenth of a second.)
    hub.stage.addEventListener('touchstart', function (e) {
      if (!hub.ended) {
        e.preventDefault();
      }
    }, { passive: false });
    window.addEventListener('gamepadconnected', startPads);
    // What is held when the page is hidden or loses the focus is let go, as the keyboard's keys are.
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) {
        letGo();
      }
    });
    window.addEventListener('blur', letGo);
  }

  // Once the program has stopped, lets go of what is held and hides the controls.
  function end() {
    letGo();
    showControls(false);
  }

  hub.on('start', start);
  hub.on('end', end);
})(PageHub);
