// The page of one program: checks that the browser can run it, gives the program its Module (the
// canvas, where its messages go, what happens when it ends or fails), loads the program's script
// and WebAssembly (<program>-<hash>.js and .wasm, the page's data-program-file naming the pair),
// keeps the canvas at the largest size in whole device pixels that fits the window's safe area
// (a whole multiple of the game's size where that loses little on a screen whose pixels show),
// and puts the game's stage in fullscreen on request where the browser can.
// On a touch screen it shows the on-screen controls the page names under each thumb, and a touch on
// the canvas aims or points where the game reads the mouse; a gamepad presses the same keys. Both
// reach the program as the keyboard and the mouse do: the page sends the canvas their events.
var Module;
(function () {
  'use strict';

  var GAME_WIDTH = 640;
  var GAME_HEIGHT = 480;
  // The space between the canvas's stage and the panel, in CSS pixels (style.css's); the page's
  // margins, this or the safe area's insets where larger, are read from its style.
  var PAGE_MARGIN = 8;
  // The most lines of the program's output kept in the message area.
  var MAX_MESSAGES = 20;
  // The canvas is a whole number of device pixels wide in steps of this many, so that its height
  // (three quarters of it) is a whole number of device pixels too.
  var WIDTH_STEP = 4;
  // A whole multiple of the game's size keeps every game pixel the same number of device pixels,
  // where a size between two multiples makes some a device pixel wider than others. That shows on
  // a screen of fewer than SHARP_RATIO device pixels a CSS pixel (a desktop's at 1 or 1.5): there
  // the canvas keeps the largest whole multiple that fits if it loses at most WHOLE_LOSS of the
  // width it could have (a tenth, hardly seen, where uneven pixels are: a 1920x1080 desktop keeps
  // 1280x960 of its 1418 pixels). From SHARP_RATIO on a device pixel is too small to see, and the
  // canvas takes all the room.
  var SHARP_RATIO = 2;
  var WHOLE_LOSS = 0.1;
  // The space between the canvas and the controls beside or below it, in CSS pixels (style.css's).
  var STAGE_GAP = 8;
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

  var program = document.body.getAttribute('data-program');
  // The program's files without their extension: the script and WebAssembly of one build.
  var programFile = document.body.getAttribute('data-program-file');
  var layout = document.getElementById('layout');
  var stage = document.getElementById('stage');
  var canvas = document.getElementById('screen');
  var panel = document.getElementById('panel');
  var messages = document.getElementById('message');
  var backLink = document.getElementById('back');
  var view = document.getElementById('view');
  var fullscreenButton = document.getElementById('fullscreen');
  var thumbs = [document.getElementById('left-thumb'), document.getElementById('right-thumb')];
  var controls = Array.prototype.slice.call(stage.querySelectorAll('.control'));
  // What a touch on the canvas does: 'aim' (the left mouse button held there), 'point' (the
  // pointer goes there) or nothing.
  var canvasTouch = document.body.getAttribute('data-canvas-touch') || '';
  var touchScreen = navigator.maxTouchPoints > 0;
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
  var ended = false;
  // An Escape pressed in fullscreen and kept from the program: its release is kept from it too.
  var escapeKept = false;
  // The choices offered once the program has ended; the program's later lines go above them.
  var choices = null;
  // The line that says the program is loading or running, taken away when it ends.
  var runningLine = messages.firstElementChild;

  // Adds one paragraph of text to the message area (a failure marked as such); returns it.
  function say(text, failure) {
    var line = document.createElement('p');
    line.textContent = text;
    if (failure) {
      line.className = 'failure';
    }
    messages.insertBefore(line, choices);
    while (messages.childNodes.length > MAX_MESSAGES) {
      messages.removeChild(messages.firstChild);
    }
    messages.scrollTop = messages.scrollHeight;
    return line;
  }

  // Clears the program's lines from the message area and shows the text there instead.
  function sayOnly(text, failure) {
    while (messages.firstChild && messages.firstChild !== choices) {
      messages.removeChild(messages.firstChild);
    }
    return say(text, failure);
  }

  // Offers to start the program again or to go back to the list (in place of the panel's own
  // link), and puts the focus on the first.
  function offerWhatNext() {
    choices = document.createElement('p');
    choices.className = 'choices';
    var again = document.createElement('button');
    again.type = 'button';
    again.textContent = 'Play again';
    again.addEventListener('click', function () { window.location.reload(); });
    var back = document.createElement('a');
    back.href = 'index.html';
    back.textContent = 'Back to the list';
    choices.appendChild(again);
    choices.appendChild(document.createTextNode(' '));
    choices.appendChild(back);
    messages.appendChild(choices);
    backLink.hidden = true;
    again.focus();
  }

  // The program has stopped for good: says why, dims the canvas and offers what next.
  function finish(text, failure) {
    if (ended) {
      return;
    }
    ended = true;
    if (runningLine) {
      runningLine.remove();
    }
    canvas.classList.add('stopped');
    document.documentElement.classList.remove('running');
    view.hidden = true;
    letGo();
    showControls(false);
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    }
    fitCanvas();
    say(text, failure);
    offerWhatNext();
  }

  // The canvas's size in a room of width x height CSS pixels: its width and height in CSS pixels
  // and its width in device pixels, the largest whole number of them (in steps of WIDTH_STEP) that
  // fits, or the largest whole multiple of the game's size that fits where that loses little (see
  // SHARP_RATIO).
  function sizeIn(width, height) {
    var ratio = window.devicePixelRatio || 1;
    var room = Math.max(0, Math.min(width * ratio, height * ratio * GAME_WIDTH / GAME_HEIGHT));
    var deviceWidth = Math.floor(room / WIDTH_STEP) * WIDTH_STEP;
    var whole = Math.floor(room / GAME_WIDTH) * GAME_WIDTH;
    if (ratio < SHARP_RATIO && whole > 0 && whole >= room * (1 - WHOLE_LOSS)) {
      deviceWidth = whole;
    }
    return { width: deviceWidth / ratio, height: deviceWidth * GAME_HEIGHT / GAME_WIDTH / ratio, device: deviceWidth };
  }

  // The sizes of the shown thumbs' columns by themselves, in CSS pixels ([{thumb, width, height}]).
  function thumbSizes() {
    stage.classList.add('measuring');
    var sizes = thumbs.filter(function (thumb) { return !thumb.hidden; }).map(function (thumb) {
      var box = thumb.getBoundingClientRect();
      return { thumb: thumb, width: box.width, height: box.height };
    });
    stage.classList.remove('measuring');
    return sizes;
  }

  // The canvas's size on a stage of width x height CSS pixels with its controls, if shown, each
  // thumb's column beside the canvas or in a row below it: the placing that leaves the largest
  // canvas which its columns fit beside and its row below (all beside when as large); the stage is
  // laid out so.
  function stageSize(width, height) {
    var sizes = touchScreen && !ended ? thumbSizes() : [];
    var best = null;
    var bestUnder = null;
    for (var placing = 0; placing < 1 << sizes.length; placing++) {
      var under = sizes.map(function (size, i) { return (placing & 1 << i) !== 0; });
      var besideWidth = 0;
      var tallest = 0;
      var rowWidth = 0;
      var rowHeight = 0;
      sizes.forEach(function (thumb, i) {
        if (under[i]) {
          rowWidth += (rowWidth ? STAGE_GAP : 0) + thumb.width;
          rowHeight = Math.max(rowHeight, thumb.height + STAGE_GAP);
        } else {
          besideWidth += thumb.width + STAGE_GAP;
          tallest = Math.max(tallest, thumb.height);
        }
      });
      var size = sizeIn(width - besideWidth, height - rowHeight);
      var fits = rowWidth <= size.width && tallest <= size.height + rowHeight;
      if (fits && (!best || size.device > best.device)) {
        best = size;
        bestUnder = under;
      }
    }
    if (!best) {
      bestUnder = sizes.map(function () { return false; });
      best = sizeIn(width - sizes.reduce(function (sum, thumb) { return sum + thumb.width + STAGE_GAP; }, 0), height);
    }
    sizes.forEach(function (thumb, i) { thumb.thumb.classList.toggle('under', bestUnder[i]); });
    return best;
  }

  // The room inside an element's padding (the page's margins or the safe area's insets), in CSS
  // pixels, of an element whose client box is width x height.
  function roomInside(element, width, height) {
    var style = getComputedStyle(element);
    return {
      width: width - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
      height: height - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom)
    };
  }

  // Puts the fullscreen button in the right thumb's column, under Quit (inStage), or back in the
  // panel.
  function placeView(inStage) {
    var rightThumb = thumbs[1];
    if (inStage && view.parentNode !== rightThumb) {
      rightThumb.insertBefore(view, rightThumb.querySelector('.group'));
    } else if (!inStage && view.parentNode !== panel) {
      panel.insertBefore(view, backLink);
    }
  }

  // The canvas's size with the panel beside it (to its right), below it, or folded away while the
  // game runs on a touch screen (its fullscreen button among the controls), in the window's safe
  // area less the page's margins; the page is laid out so.
  function sizeWithPanel(place) {
    layout.classList.toggle('stacked', place === 'below');
    layout.classList.toggle('folded', place === 'folded');
    placeView(place === 'folded');
    var root = document.documentElement;
    var room = roomInside(document.body, root.clientWidth, root.clientHeight);
    if (place === 'folded') {
      return stageSize(room.width, room.height);
    }
    panel.style.width = place === 'beside' ? '' : Math.min(GAME_WIDTH, room.width) + 'px';
    var box = panel.getBoundingClientRect();
    if (place === 'beside') {
      room.width -= box.width + PAGE_MARGIN;
    } else {
      room.height -= box.height + PAGE_MARGIN;
    }
    return stageSize(room.width, room.height);
  }

  // Shows the canvas at its largest size: in fullscreen the whole stage's inside the safe area,
  // else that of the page's layout that gives the largest (the panel beside it when that is as
  // large, then below it, then folded away while the controls show); smoothly scaled where a game
  // pixel gets less than a device pixel, so that no line of the game drops out, else pixel by
  // pixel.
  function fitCanvas() {
    var size;
    if (document.fullscreenElement === stage) {
      layout.classList.remove('folded');
      placeView(false);
      var room = roomInside(stage, stage.clientWidth, stage.clientHeight);
      size = stageSize(room.width, room.height);
    } else {
      var controlsShown = thumbs.some(function (thumb) { return !thumb.hidden; });
      var places = controlsShown ? ['beside', 'below', 'folded'] : ['beside', 'below'];
      var best = null;
      places.forEach(function (place) {
        var placed = sizeWithPanel(place);
        if (!best || placed.device > best.size.device) {
          best = { place: place, size: placed };
        }
      });
      size = sizeWithPanel(best.place);
    }
    canvas.style.width = size.width + 'px';
    canvas.style.height = size.height + 'px';
    canvas.classList.toggle('smooth', size.device < GAME_WIDTH);
    canvas.setAttribute('data-scale', String(size.width / GAME_WIDTH));
  }

  // Puts the stage in fullscreen, the canvas keeping the keys.
  function enterFullscreen() {
    stage.requestFullscreen().catch(function (error) {
      say('Fullscreen was refused: ' + error.message, true);
    });
    canvas.focus({ preventScroll: true });
  }

  // Keeps Escape from the program while the document is in fullscreen, and leaves fullscreen
  // instead, as browsers do; the release of an Escape kept is kept too.
  function keepEscape(e) {
    if (e.code !== 'Escape') {
      return;
    }
    if (e.type === 'keydown') {
      if (!document.fullscreenElement && !escapeKept) {
        return;
      }
      escapeKept = true;
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(function () {});
      }
    } else if (escapeKept) {
      escapeKept = false;
    } else {
      return;
    }
    e.preventDefault();
    e.stopPropagation();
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
    if (ended) {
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
      if (e.pointerType === 'mouse' || canvasFinger !== null || ended) {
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
    padPolling = connected && !ended;
    if (padPolling) {
      requestAnimationFrame(pollPads);
    } else {
      padFrameAt = 0;
    }
  }

  // Starts reading the gamepads, once one is connected.
  function startPads() {
    if (!padPolling && !ended) {
      padPolling = true;
      requestAnimationFrame(pollPads);
    }
  }

  // What this browser lacks of what every program needs, or '' when it has it all.
  function missingFeature() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      return 'WebAssembly';
    }
    // A canvas of its own, so that the program still chooses how it takes the game's canvas.
    var context = null;
    try {
      context = document.createElement('canvas').getContext('2d');
    } catch (e) {
      context = null;
    }
    return context ? '' : '2D canvas';
  }

  // Loads the program's script, which starts the program; a failed load is said on the page.
  function loadProgram() {
    var file = programFile + '.js';
    var script = document.createElement('script');
    script.src = file;
    script.onerror = function () {
      finish('Could not load ' + file + ': ' + program + ' cannot start.', true);
    };
    document.body.appendChild(script);
  }

  document.documentElement.classList.add('running');
  document.documentElement.classList.toggle('touch', touchScreen);
  showControls(touchScreen);
  controls.forEach(wireControl);
  if (canvasTouch) {
    wireCanvasTouch();
  }
  // A touch on the stage is the page's own: the browser neither scrolls, zooms nor opens a menu for
  // it, nor makes mouse events of it. (A touch it might scroll for has Chromium hold the page's
  // timers back, and with them the program, for up to a tenth of a second.)
  stage.addEventListener('touchstart', function (e) {
    if (!ended) {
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
  // A browser without the Fullscreen API for the page's elements (an iPhone's) offers no fullscreen:
  // the page fills its screen without it.
  view.hidden = !document.fullscreenEnabled || typeof stage.requestFullscreen !== 'function';
  fullscreenButton.addEventListener('click', enterFullscreen);
  // A finger lifted from the fullscreen button presses it, also where it lies among the controls,
  // whose touches make no click.
  fullscreenButton.addEventListener('touchend', function (e) {
    e.preventDefault();
    enterFullscreen();
  });
  document.addEventListener('fullscreenchange', fitCanvas);
  window.addEventListener('keydown', keepEscape, true);
  window.addEventListener('keyup', keepEscape, true);
  // A release the page no longer hears (the window lost the focus) keeps no later Escape.
  window.addEventListener('blur', function () { escapeKept = false; });
  fitCanvas();
  window.addEventListener('resize', fitCanvas);

  var missing = missingFeature();
  if (missing) {
    canvas.classList.add('stopped');
    document.documentElement.classList.remove('running');
    view.hidden = true;
    showControls(false);
    fitCanvas();
    sayOnly('This browser cannot run ' + program + ': it has no ' + missing + '. ' +
      'Try a current version of Firefox, Chrome, Edge or Safari.', true);
    return;
  }

  Module = {
    canvas: canvas,
    print: function (text) {
      say(text, false);
    },
    printErr: function (text) {
      say(text, true);
    },
    onExit: function (status) {
      finish(program + ' ended (exit status ' + status + ')', false);
    },
    onAbort: function (what) {
      finish(program + ' stopped with a failure' + (what ? ': ' + what : '') + '.', true);
    },
    // Fetches and compiles the program's WebAssembly itself, the one of the script's build, so that
    // a file that cannot be had is said on the page (the compiling starts while it downloads, where
    // the server names its type).
    instantiateWasm: function (imports, receive) {
      var file = programFile + '.wasm';
      fetch(file).then(function (response) {
        if (!response.ok) {
          throw new Error('the server answered ' + response.status);
        }
        if (typeof WebAssembly.instantiateStreaming === 'function') {
          var copy = response.clone();
          return WebAssembly.instantiateStreaming(response, imports).catch(function () {
            return copy.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
          });
        }
        return response.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
      }).then(function (result) {
        receive(result.instance, result.module);
      }, function (error) {
        finish('Could not load ' + file + ': ' + program + ' cannot start (' + error.message + ').', true);
      });
      return {};
    },
    onRuntimeInitialized: function () {
      runningLine = sayOnly('Playing ' + program + '. Escape ends it.', false);
    }
  };
  loadProgram();
})();
