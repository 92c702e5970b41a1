// The page's side of Allegro's web drivers: the canvas, the keyboard and mouse events queued for the
// program, the clock without the time the page was hidden, and the sleeps that give the page its
// turns (the program's stack is saved meanwhile). Linked with --js-library.

var WebPagePlatform = {
  $WebPage__deps: ['$WebPageNames'],
  $WebPage: {
    queue: [],          // input events not yet taken: [kind, a, b, c]
    scancodes: {},      // KeyboardEvent.code -> the library's scancode
    listeners: [],      // [target, type, handler] while the program runs
    held: {},           // the keys held, by their scancode, as the page saw them
    buttons: 0,         // the mouse buttons held, as the page saw them
    pointerIn: false,   // the pointer is over the canvas
    hiddenSince: -1,    // the clock when the page was hidden, or -1
    hiddenTotal: 0,     // milliseconds the page was hidden so far
    frameDue: true,     // an animation frame passed since the last picture
    frameRequested: false,
    sleeper: null,      // the sleep under way: {wake, timeout, frame, input}
    channel: null,      // the message channel that new tasks come from
    newTaskCallbacks: [],
    context: null,
    image: null,
    SHOWN_TIMES: 4096,  // the times of the last pictures shown that the counters keep
    UNSTRETCHED_MS: 4,  // the shortest timeout that nesting never stretches
    BUTTONS: 3,         // the mouse buttons the program knows


    // The program's counters, read by the page and its tests: the pictures shown (blits to the
    // screen; the times of the last SHOWN_TIMES of them, the n-th at shownTimes[(n - 1) % SHOWN_TIMES]),
    // the timer's callbacks run, the pictures put on the canvas, and the time slept.
    stats: function() {
      if (!Module.arcadeStats)
        Module.arcadeStats = {shown: 0, ticks: 0, presents: 0, started: performance.now(), sleptMs: 0,
                              shownTimes: new Array(WebPage.SHOWN_TIMES)};
      return Module.arcadeStats;
    },

    // Calls f in a new task of its own, with no timer nesting (a timeout set there is not clamped).
    inNewTask: function(f) {
      if (!WebPage.channel) {
        WebPage.channel = new MessageChannel();
        WebPage.channel.port1.onmessage = function() {
          var f = WebPage.newTaskCallbacks.shift();
          if (f) f();
        };
      }
      WebPage.newTaskCallbacks.push(f);
      WebPage.channel.port2.postMessage(0);
    },

    // Notes the next animation frame, once asked.
    askFrame: function() {
      if (WebPage.frameRequested) return;
      WebPage.frameRequested = true;
      requestAnimationFrame(function() {
        WebPage.frameRequested = false;
        WebPage.frameDue = true;
        var s = WebPage.sleeper;
        if (s && s.frame) s.wake();
      });
    },

    // Queues an event and wakes a sleep that waits for input.
    push: function(kind, a, b, c) {
      WebPage.queue.push([kind, a | 0, b | 0, c | 0]);
      var s = WebPage.sleeper;
      if (s && s.input) s.wake();
    },

    // The pointer's place over the canvas in the program's pixels, however the canvas is shown.
    place: function(e) {
      var canvas = Module.canvas, r = canvas.getBoundingClientRect();
      return [Math.floor((e.clientX - r.left) * canvas.width / r.width),
              Math.floor((e.clientY - r.top) * canvas.height / r.height),
              e.clientX >= r.left && e.clientX < r.right && e.clientY >= r.top && e.clientY < r.bottom];
    },

    // Listens to type on target for as long as the program runs.
    listen: function(target, type, handler, options) {
      target.addEventListener(type, handler, options);
      WebPage.listeners.push([target, type, handler, options]);
    },

    // Lets go of every key the page holds, as if each were released now.
    releaseKeys: function() {
      for (var scancode in WebPage.held) WebPage.push(WebPageNames.KEY_UP, scancode);
      WebPage.held = {};
    },

    // Lets go of every key and mouse button the page holds: the page no longer hears their releases.
    releaseAll: function() {
      WebPage.releaseKeys();
      for (var b = 0; b < WebPage.BUTTONS; b++)
        if (WebPage.buttons & (1 << b)) WebPage.push(WebPageNames.BUTTON_UP, b);
      WebPage.buttons = 0;
    },

    // Stops listening to the page: removes every listener, lets go of what was held and takes the
    // canvas out of the page's keyboard order.
    stopListening: function() {
      WebPage.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2], l[3]); });
      WebPage.listeners = [];
      WebPage.held = {};
      WebPage.buttons = 0;
      WebPage.pointerIn = false;
      if (Module.canvas) Module.canvas.removeAttribute('tabindex');
    },
  },

  web_page_start__deps: ['$WebPage', 'exit'],
  web_page_start: function() {
    var canvas = Module.canvas;
    // main returns after it has slept, long after the page called it: its status then ends the
    // program as an exit would. A failure after it slept (a trap, or an error thrown by the page's
    // side while the program runs) ends it as an abort does: nothing of it runs again, and the page
    // says what happened and stops its input.
    addOnPostRun(function() {
      if (!Asyncify.currData) return;
      Asyncify.whenDone().then(function(status) {
        try {
          _exit(status);
        } catch (e) {
          if (!(e instanceof ExitStatus)) throw e;  // the way an exit leaves the program's code
        }
      }, function(error) {
        ABORT = true;
        EXITSTATUS = 1;
        if (Module.onAbort) Module.onAbort(error);
      });
    });
    // A canvas the page reads back is kept in memory: the picture goes there whole at each
    // present, which a canvas kept on the graphics card takes several milliseconds to take in
    // (WebKit's took 9 ms for 640x480, and painted half as often).
    WebPage.context = canvas.getContext('2d', {alpha: false, willReadFrequently: true});
    WebPage.stats();
    // Keys go to the program while its canvas has the focus, which it takes now and at each click,
    // so that the page's own links and buttons keep theirs. Those the program may use do nothing
    // else, but the browser's own keys (with Ctrl, Alt or Meta, the function keys, Tab) keep their
    // work.
    canvas.tabIndex = 0;
    canvas.focus({preventScroll: true});
    var own = function(e) {
      return !(e.ctrlKey || e.altKey || e.metaKey) && !/^F\d+$/.test(e.code) && e.code !== 'Tab';
    };
    WebPage.listen(canvas, 'keydown', function(e) {
      var scancode = WebPage.scancodes[e.code];
      if (!scancode) return;
      if (own(e)) e.preventDefault();
      if (e.repeat || WebPage.held[scancode]) return;
      WebPage.held[scancode] = true;
      WebPage.push(WebPageNames.KEY_DOWN, scancode, e.key.length === 1 ? e.key.charCodeAt(0) : 0);
    });
    WebPage.listen(canvas, 'keyup', function(e) {
      var scancode = WebPage.scancodes[e.code];
      if (scancode) {
        if (own(e)) e.preventDefault();
        delete WebPage.held[scancode];
        WebPage.push(WebPageNames.KEY_UP, scancode);
      }
      // macOS sends no release of a key let go while Meta is held: Meta's release lets go of all.
      if (e.key === 'Meta' || e.key === 'OS') WebPage.releaseKeys();
    });
    // What is held when the page, or the canvas, loses the focus, or the page is hidden, is let
    // go, as a window's keys and buttons are: their releases would go elsewhere.
    WebPage.listen(window, 'blur', WebPage.releaseAll);
    WebPage.listen(canvas, 'blur', WebPage.releaseAll);
    WebPage.listen(document, 'visibilitychange', function() {
      if (document.hidden) WebPage.releaseAll();
    });
    // The program ends at a failure as well: the page then no longer listens either.
    var onAbort = Module.onAbort;
    Module.onAbort = function(what) {
      WebPage.stopListening();
      if (onAbort) onAbort(what);
    };
    // The pointer over the canvas, and out of it; held buttons keep it, as a window's grab does.
    var move = function(e) {
      var p = WebPage.place(e);
      if (p[2] || WebPage.buttons) {
        WebPage.pointerIn = true;
        WebPage.push(WebPageNames.POINTER_IN, p[0], p[1]);
      } else if (WebPage.pointerIn) {
        WebPage.pointerIn = false;
        WebPage.push(WebPageNames.POINTER_OUT);
      }
    };
    WebPage.listen(window, 'mousemove', move);
    WebPage.listen(document, 'mouseleave', function() {
      if (WebPage.pointerIn && !WebPage.buttons) {
        WebPage.pointerIn = false;
        WebPage.push(WebPageNames.POINTER_OUT);
      }
    });
    var button = function(e) { return e.button === 0 ? 0 : e.button === 2 ? 1 : e.button === 1 ? 2 : -1; };
    WebPage.listen(canvas, 'mousedown', function(e) {
      var b = button(e);
      if (b < 0) return;
      e.preventDefault();
      canvas.focus({preventScroll: true});
      move(e);
      WebPage.buttons |= 1 << b;
      WebPage.push(WebPageNames.BUTTON_DOWN, b);
    });
    WebPage.listen(window, 'mouseup', function(e) {
      var b = button(e);
      if (b < 0 || !(WebPage.buttons & (1 << b))) return;
      WebPage.buttons &= ~(1 << b);
      WebPage.push(WebPageNames.BUTTON_UP, b);
      move(e);
    });
    WebPage.listen(canvas, 'contextmenu', function(e) { e.preventDefault(); });
    // While the page is hidden the program sleeps, and the clock leaves that time out.
    var visibility = function() {
      if (document.hidden) {
        if (WebPage.hiddenSince < 0) WebPage.hiddenSince = performance.now();
      } else if (WebPage.hiddenSince >= 0) {
        WebPage.hiddenTotal += performance.now() - WebPage.hiddenSince;
        WebPage.hiddenSince = -1;
        if (WebPage.sleeper) WebPage.sleeper.wake();
      }
    };
    WebPage.listen(document, 'visibilitychange', visibility);
    visibility();
  },

  web_page_stop__deps: ['$WebPage'],
  web_page_stop: function() {
    WebPage.stopListening();
    WebPage.queue = [];
  },

  web_page_clock__deps: ['$WebPage'],
  web_page_clock: function() {
    var now = performance.now();
    var hidden = WebPage.hiddenTotal + (WebPage.hiddenSince >= 0 ? now - WebPage.hiddenSince : 0);
    return now - hidden;
  },

  web_page_sleep__deps: ['$WebPage'],
  web_page_sleep: function(ms, wakeAtFrame, wakeAtInput) {
    return Asyncify.handleSleep(function(wakeUp) {
      var began = performance.now();
      var s = {frame: wakeAtFrame, input: wakeAtInput, timeout: null, done: false};
      s.wake = function() {
        if (s.done) return;
        // A hidden page keeps the program asleep; showing it again wakes it.
        if (document.hidden) {
          s.frame = false;
          s.input = false;
          if (s.timeout !== null) clearTimeout(s.timeout);
          s.timeout = null;
          return;
        }
        s.done = true;
        if (s.timeout !== null) clearTimeout(s.timeout);
        WebPage.sleeper = null;
        WebPage.stats().sleptMs += performance.now() - began;
        wakeUp();
      };
      WebPage.sleeper = s;
      if (wakeAtInput && WebPage.queue.length) {
        WebPage.inNewTask(s.wake);
        return;
      }
      if (wakeAtFrame) WebPage.askFrame();
      // A timeout counts whole milliseconds and drops a fraction: the sleep rounds up, so that it
      // does not end before its time and sleep again for the rest.
      if (ms > 0) ms = Math.ceil(ms);
      // Timeouts set within timeouts are stretched to UNSTRETCHED_MS at least: a shorter one is set
      // from a task of its own.
      if (ms === 0) WebPage.inNewTask(s.wake);
      else if (ms >= WebPage.UNSTRETCHED_MS) s.timeout = setTimeout(s.wake, ms);
      else if (ms > 0) WebPage.inNewTask(function() {
        if (!s.done) s.timeout = setTimeout(s.wake, ms);
      });
    });
  },

  web_page_frame_due__deps: ['$WebPage'],
  web_page_frame_due: function() {
    if (!WebPage.frameDue) WebPage.askFrame();
    return WebPage.frameDue ? 1 : 0;
  },

  web_page_present__deps: ['$WebPage'],
  web_page_present: function(rgba, w, h, top, rows) {
    // The image reads the program's memory in place; it is made again when that memory grew
    // (a new buffer) or the picture moved. Only the rows given go on the canvas, so that the
    // browser paints again only what changed.
    var data = WebPage.image && WebPage.image.data;
    if (!data || data.buffer !== HEAPU8.buffer || data.byteOffset !== rgba || WebPage.image.width !== w ||
        WebPage.image.height !== h)
      WebPage.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h);
    WebPage.context.putImageData(WebPage.image, 0, 0, 0, top, w, rows);
    WebPage.frameDue = false;
    WebPage.askFrame();
  },

  web_page_next_event__deps: ['$WebPage'],
  web_page_next_event: function(event) {
    var e = WebPage.queue.shift();
    if (!e) return 0;
    for (var i = 0; i < 4; i++) HEAP32[(event >> 2) + i] = e[i];
    return 1;
  },

  web_page_name_key__deps: ['$WebPage'],
  web_page_name_key: function(code, scancode) {
    WebPage.scancodes[UTF8ToString(code)] = scancode;
  },

  web_page_set_title: function(title) {
    document.title = UTF8ToString(title);
  },

  web_page_count__deps: ['$WebPage', '$WebPageNames'],
  web_page_count: function(counter, n) {
    var stats = WebPage.stats();
    if (counter === WebPageNames.COUNT_SHOWN) {
      stats.shown += n;
      stats.lastShownAt = performance.now();
      if (stats.firstShownAt === undefined) stats.firstShownAt = stats.lastShownAt;
      stats.shownTimes[(stats.shown - 1) % WebPage.SHOWN_TIMES] = stats.lastShownAt;
    }
    else if (counter === WebPageNames.COUNT_TICKS) stats.ticks += n;
    else if (counter === WebPageNames.COUNT_PRESENTS) stats.presents += n;
  },
};

mergeInto(LibraryManager.library, WebPagePlatform);
