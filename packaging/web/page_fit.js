// The program page's fit and fullscreen (after page.js, the hub): keeps the canvas at the largest
// size in whole device pixels that fits the window's safe area (a whole multiple of the game's
// size where that loses little on a screen whose pixels show), lays out the on-screen controls
// beside or below it and the panel beside, below or folded away, and puts the game's stage in
// fullscreen on request where the browser can, keeping Escape from the program there.
(function (hub) {
  'use strict';

  // The space between the canvas's stage and the panel, in CSS pixels (style.css's); the page's
  // margins, this or the safe area's insets where larger, are read from its style.
  var PAGE_MARGIN = 8;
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

  var GAME_WIDTH = hub.GAME_WIDTH;
  var GAME_HEIGHT = hub.GAME_HEIGHT;
  var layout = hub.layout;
  var stage = hub.stage;
  var canvas = hub.canvas;
  var panel = hub.panel;
  var backLink = hub.backLink;
  var view = hub.view;
  var thumbs = hub.thumbs;
  var fullscreenButton = document.getElementById('fullscreen');
  // An Escape pressed in fullscreen and kept from the program: its release is kept from it too.
  var escapeKept = false;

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
    var sizes = hub.touchScreen && !hub.ended ? thumbSizes() : [];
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
      hub.say('Fullscreen was refused: ' + error.message, true);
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

  // Offers fullscreen where the browser has it for the page's elements (an iPhone's has not: the
  // page fills its screen without it), and fits the canvas again whenever the window changes.
  function start() {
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
    window.addEventListener('resize', fitCanvas);
  }

  // Once the program has stopped, offers no fullscreen and leaves it.
  function end() {
    view.hidden = true;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    }
  }

  hub.on('start', start);
  hub.on('end', end);
  hub.on('refit', fitCanvas);
})(PageHub);
