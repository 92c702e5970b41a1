// The page of one program: checks that the browser can run it, gives the program its Module (the
// canvas, where its messages go, what happens when it ends or fails), loads the program's script
// and WebAssembly (<program>-<hash>.js and .wasm, the page's data-program-file naming the pair),
// keeps the canvas at the largest whole multiple of the game's size in device pixels that fits the
// window (else at the largest size that fits), and puts the game's stage in fullscreen on request.
var Module;
(function () {
  'use strict';

  var GAME_WIDTH = 640;
  var GAME_HEIGHT = 480;
  // The space kept around the page's content, in CSS pixels (as style.css has it).
  var PAGE_MARGIN = 8;
  // The most lines of the program's output kept in the message area.
  var MAX_MESSAGES = 20;
  // A canvas smaller than the game is a whole number of device pixels wide in steps of this many,
  // so that its height (three quarters of it) is a whole number of device pixels too.
  var WIDTH_STEP = 4;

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
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    }
    say(text, failure);
    offerWhatNext();
  }

  // The canvas's size in CSS pixels in a room of width x height CSS pixels: the largest whole
  // multiple of the game's size in device pixels that fits, else (not even the game's own size
  // fits) the largest size that fits, a whole number of device pixels.
  function sizeIn(width, height) {
    var ratio = window.devicePixelRatio || 1;
    var room = Math.max(0, Math.min(width * ratio, height * ratio * GAME_WIDTH / GAME_HEIGHT));
    var whole = Math.floor(room / GAME_WIDTH);
    var deviceWidth = whole >= 1 ? whole * GAME_WIDTH : Math.floor(room / WIDTH_STEP) * WIDTH_STEP;
    return { width: deviceWidth / ratio, height: deviceWidth * GAME_HEIGHT / GAME_WIDTH / ratio };
  }

  // The canvas's size with the panel beside it (to its right) or else below it, the whole window
  // less the page's margins shared between them.
  function sizeWithPanel(beside) {
    layout.classList.toggle('stacked', !beside);
    var width = document.documentElement.clientWidth - 2 * PAGE_MARGIN;
    var height = document.documentElement.clientHeight - 2 * PAGE_MARGIN;
    panel.style.width = beside ? '' : Math.min(GAME_WIDTH, width) + 'px';
    var room = panel.getBoundingClientRect();
    if (beside) {
      width -= room.width + PAGE_MARGIN;
    } else {
      height -= room.height + PAGE_MARGIN;
    }
    return sizeIn(width, height);
  }

  // Shows the canvas at its largest size: in fullscreen the whole stage's, else the larger of the
  // two layouts' (the panel beside it when that is as large).
  function fitCanvas() {
    var size;
    if (document.fullscreenElement === stage) {
      size = sizeIn(stage.clientWidth, stage.clientHeight);
    } else {
      var beside = sizeWithPanel(true);
      var below = sizeWithPanel(false);
      var useBeside = beside.width >= below.width;
      size = useBeside ? beside : below;
      sizeWithPanel(useBeside);
    }
    canvas.style.width = size.width + 'px';
    canvas.style.height = size.height + 'px';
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
  view.hidden = !document.fullscreenEnabled;
  fullscreenButton.addEventListener('click', enterFullscreen);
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
