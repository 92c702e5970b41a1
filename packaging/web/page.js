// The page of one program: checks that the browser can run it, gives the program its Module (the
// canvas, where its messages go, what happens when it ends or fails), loads the program's script
// and WebAssembly (<program>-<hash>.js and .wasm, the page's data-program-file naming the pair),
// and keeps the canvas at the largest whole scale that fits the window.
var Module;
(function () {
  'use strict';

  var GAME_WIDTH = 640;
  var GAME_HEIGHT = 480;
  // The space kept around the page's content, in CSS pixels (as style.css has it).
  var PAGE_MARGIN = 8;
  // The most lines of the program's output kept in the message area.
  var MAX_MESSAGES = 20;

  var program = document.body.getAttribute('data-program');
  // The program's files without their extension: the script and WebAssembly of one build.
  var programFile = document.body.getAttribute('data-program-file');
  var stage = document.getElementById('stage');
  var canvas = document.getElementById('screen');
  var panel = document.getElementById('panel');
  var messages = document.getElementById('message');
  var backLink = document.getElementById('back');
  var ended = false;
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
    say(text, failure);
    offerWhatNext();
  }

  // The largest whole scale at which the canvas fits the window beside the panel (beside: the
  // panel to the right of the canvas, else below it); 0 when not even the game's own size fits.
  function scaleFor(beside) {
    stage.classList.toggle('stacked', !beside);
    var room = panel.getBoundingClientRect();
    var width = document.documentElement.clientWidth - 2 * PAGE_MARGIN;
    var height = document.documentElement.clientHeight - 2 * PAGE_MARGIN;
    if (beside) {
      width -= room.width + PAGE_MARGIN;
    } else {
      height -= room.height + PAGE_MARGIN;
    }
    return Math.max(0, Math.min(Math.floor(width / GAME_WIDTH), Math.floor(height / GAME_HEIGHT)));
  }

  // Shows the canvas at the larger of the two layouts' scales, the panel beside it when that
  // fits as well, else below it (where a small window scrolls to it); the scale is at least 1.
  function fitCanvas() {
    var beside = scaleFor(true);
    var below = scaleFor(false);
    var useBeside = beside >= 1 && beside >= below;
    var scale = useBeside ? beside : Math.max(1, below);
    stage.classList.toggle('stacked', !useBeside);
    canvas.style.width = GAME_WIDTH * scale + 'px';
    canvas.style.height = GAME_HEIGHT * scale + 'px';
    canvas.setAttribute('data-scale', String(scale));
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

  fitCanvas();
  window.addEventListener('resize', fitCanvas);

  var missing = missingFeature();
  if (missing) {
    canvas.classList.add('stopped');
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
