// The page of one program, its hub: checks that the browser can run it, gives the program its
// Module (the canvas, where its messages go, what happens when it ends or fails), loads the
// program's script and WebAssembly (<program>-<hash>.js and .wasm, the page's data-program-file
// naming the pair), shows messages, and ends the page. The page's other scripts, loaded after this
// one in order, take what they need from the hub (PageHub) and hear its moments; they never call
// each other: page_fit.js keeps the canvas at its size and puts the stage in fullscreen,
// page_input.js gives the program the on-screen controls, the fingers on the canvas and the
// gamepads. The page starts once all of them are loaded.
var Module;
var PageHub = (function () {
  'use strict';

  // The game's size in its own pixels.
  var GAME_WIDTH = 640;
  var GAME_HEIGHT = 480;
  // The most lines of the program's output kept in the message area.
  var MAX_MESSAGES = 20;
  // The moments the hub tells the other scripts of: the page starts (they take their part), the
  // program stops for good (they let go of what they hold), the page's look changed (the canvas is
  // to be fitted again), and the page was laid out anew (what lay under a finger may have moved).
  var MOMENTS = ['start', 'end', 'refit', 'layout'];

  var program = document.body.getAttribute('data-program');
  // The program's files without their extension: the script and WebAssembly of one build.
  var programFile = document.body.getAttribute('data-program-file');
  var canvas = document.getElementById('screen');
  var messages = document.getElementById('message');
  var backLink = document.getElementById('back');
  // The choices offered once the program has ended; the program's later lines go above them.
  var choices = null;
  // The line that says the program is loading or running, taken away when it ends.
  var runningLine = messages.firstElementChild;
  // Who hears each moment, in the order they asked.
  var listeners = {};
  MOMENTS.forEach(function (moment) { listeners[moment] = []; });

  // What the page's scripts share: the game's size, the page's parts, whether it is a touch screen,
  // what a touch on the canvas does ('aim': the left mouse button held there, 'point': the pointer
  // goes there, or nothing), whether the program has stopped, and the hub's calls.
  var hub = {
    GAME_WIDTH: GAME_WIDTH,
    GAME_HEIGHT: GAME_HEIGHT,
    program: program,
    layout: document.getElementById('layout'),
    stage: document.getElementById('stage'),
    canvas: canvas,
    panel: document.getElementById('panel'),
    backLink: backLink,
    view: document.getElementById('view'),
    thumbs: [document.getElementById('left-thumb'), document.getElementById('right-thumb')],
    canvasTouch: document.body.getAttribute('data-canvas-touch') || '',
    touchScreen: navigator.maxTouchPoints > 0,
    ended: false,
    on: on,
    tell: tell,
    say: say,
    finish: finish
  };

  // Has the function called at each of the moment's coming (one of MOMENTS).
  function on(moment, listener) {
    if (!listeners[moment]) {
      throw new Error('the page has no moment "' + moment + '"');
    }
    listeners[moment].push(listener);
  }

  // Calls those who hear the moment, in the order they asked.
  function tell(moment) {
    listeners[moment].forEach(function (listener) { listener(); });
  }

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

  // Stops the page for good: dims the canvas, has the other scripts let go and fits it again.
  function stop() {
    hub.ended = true;
    canvas.classList.add('stopped');
    document.documentElement.classList.remove('running');
    tell('end');
    tell('refit');
  }

  // The program has stopped for good: says why, dims the canvas and offers what next.
  function finish(text, failure) {
    if (hub.ended) {
      return;
    }
    if (runningLine) {
      runningLine.remove();
    }
    stop();
    say(text, failure);
    offerWhatNext();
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

  // Fetches and compiles the program's WebAssembly itself, the one of the script's build, so that
  // a file that cannot be had is said on the page (the compiling starts while it downloads, where
  // the server names its type).
  function instantiateWasm(imports, receive) {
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
      // The program starts here and runs until it first sleeps: a failure meanwhile (a trap, or an
      // error thrown by the page's side) ends it as an abort does. Later ones end it through the
      // platform's script.
      try {
        receive(result.instance, result.module);
      } catch (error) {
        Module.onAbort(error);
      }
    }, function (error) {
      finish('Could not load ' + file + ': ' + program + ' cannot start (' + error.message + ').', true);
    });
    return {};
  }

  // Starts the page: the other scripts take their part, the canvas is fitted, and the program is
  // given its Module and loaded (or the page says what this browser lacks).
  function start() {
    document.documentElement.classList.add('running');
    document.documentElement.classList.toggle('touch', hub.touchScreen);
    tell('start');
    tell('refit');

    var missing = missingFeature();
    if (missing) {
      stop();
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
      instantiateWasm: instantiateWasm,
      onRuntimeInitialized: function () {
        runningLine = sayOnly('Playing ' + program + '. Escape ends it.', false);
      }
    };
    loadProgram();
  }

  // The page's scripts are all loaded (they come in order at the end of its body) once its
  // document is parsed.
  document.addEventListener('DOMContentLoaded', start);
  return hub;
})();
