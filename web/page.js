// The page around the game: the screen's size, the browser's own keys, full screen, the mute
// button, an audio context that rests while nothing sounds, and the cover at the program's end.
// SPDX-License-Identifier: GPL-2.0-or-later
var BrunoltPage = (function() {
  'use strict';
  var canvas = document.getElementById('canvas');
  var screenBox = document.getElementById('screen');
  var coarse = window.matchMedia('(pointer: coarse)');
  var MUTE_KEY = 'brunolt-muted';
  // The audio rests this long after its last voice, so a tune's notes do not each wake it.
  var AUDIO_REST_MS = 1000;

  // --- The screen's size -----------------------------------------------------------------
  // The largest whole number of device pixels per game pixel that fits. On a touch screen,
  // whose pixels are small, a whole scale that leaves more than a quarter of the room unused
  // gives way to the largest scale that fits, smoothed so that no glyph column is lost.
  var SMALLEST_WHOLE_SHARE = 0.75;
  function fit() {
    var width = canvas.width, height = canvas.height;
    if (!width || !height) return;
    var ratio = window.devicePixelRatio || 1;
    var room = screenBox.getBoundingClientRect();
    var most = Math.min(room.width * ratio / width, room.height * ratio / height);
    if (!(most > 0)) return;
    var scale = Math.floor(most);
    var smooth = scale < 1 || (coarse.matches && scale < SMALLEST_WHOLE_SHARE * most);
    if (smooth) scale = most;
    canvas.style.width = (width * scale / ratio) + 'px';
    canvas.style.height = (height * scale / ratio) + 'px';
    canvas.classList.toggle('smooth', smooth);
  }
  new MutationObserver(fit).observe(canvas, {attributes: true, attributeFilter: ['width', 'height']});
  new ResizeObserver(fit).observe(screenBox);
  window.addEventListener('resize', fit);
  coarse.addEventListener('change', fit);

  // --- Full screen: the whole page, so that the keys stay under the thumbs ------------------
  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function() {});
    }
  }

  // --- Keys ----------------------------------------------------------------------------
  // Keys the game never reads keep their meaning in the browser: moving the focus, reloading,
  // full screen, the developer tools and every shortcut with Ctrl or the command key.
  function browserKey(event) {
    if (event.key === 'Tab' || /^F([35-9]|1[0-2])$/.test(event.key)) return true;
    return (event.ctrlKey || event.metaKey) && event.key.length === 1;
  }
  // A key meant for one of the page's own controls (a button, the text field) stays there.
  function pageControl(target) {
    return target && target !== canvas && target !== document.body &&
        target !== document.documentElement && target !== document && target !== window;
  }
  ['keydown', 'keypress', 'keyup'].forEach(function(type) {
    window.addEventListener(type, function(event) {
      if (event.brunoltSent) return;
      if (browserKey(event)) {
        event.stopImmediatePropagation();
        return;
      }
      if (pageControl(event.target)) return;
      if (type !== 'keydown') return;
      audio.unlock();
      // Alt+Enter, the game's full-screen key: a browser grants full screen only inside the
      // key's own handler.
      if (event.altKey && event.key === 'Enter') toggleFullScreen();
      // A printable key keeps its default: the character it types comes with it.
      if (event.key.length !== 1) event.preventDefault();
    }, true);
  });

  // The game reads its keys on the document; a key for a page control goes no further up.
  ['keydown', 'keypress', 'keyup'].forEach(function(type) {
    document.documentElement.addEventListener(type, function(event) {
      if (!event.brunoltSent && pageControl(event.target)) event.stopPropagation();
    });
  });

  // Sends one key to the game as the keyboard does: down (with its character), then up.
  // `code` is the browser's key number; `text` the character typed, if any.
  function keyEvent(type, key, code, text) {
    var event = new KeyboardEvent(type, {key: key, bubbles: true, cancelable: true});
    var charCode = type === 'keypress' && text ? text.charCodeAt(0) : 0;
    Object.defineProperty(event, 'keyCode', {value: type === 'keypress' ? charCode : code});
    Object.defineProperty(event, 'which', {value: type === 'keypress' ? charCode : code});
    Object.defineProperty(event, 'charCode', {value: charCode});
    event.brunoltSent = true;
    document.dispatchEvent(event);
  }
  function keyDown(key, code, text) {
    keyEvent('keydown', key, code, text);
    if (text) keyEvent('keypress', key, code, text);
  }
  function keyUp(key, code) { keyEvent('keyup', key, code, null); }
  function sendKey(key, code, text) {
    keyDown(key, code, text);
    keyUp(key, code);
  }

  // --- Audio ---------------------------------------------------------------------------
  // Every audio context of the page goes out through one gain (the mute button) and a meter;
  // a context counts its voices, rests while none sounds and wakes when one starts.
  var audio = (function() {
    var Base = window.AudioContext || window.webkitAudioContext;
    var contexts = [];
    var muted = false;
    try {
      muted = window.localStorage.getItem(MUTE_KEY) === '1';
    } catch (e) {
    }
    var gestured = false;
    function level(context) { return muted ? 0 : 1; }
    if (Base) {
      var PageAudioContext = class extends Base {
        constructor(options) {
          super(options);
          this.brunoltUnlocked = false;
          this.voices = 0;
          this.restTimer = 0;
          this.meter = super.createAnalyser();
          this.output = super.createGain();
          this.output.gain.value = level(this);
          this.output.connect(this.meter);
          this.meter.connect(super.destination);
          this.addEventListener('statechange', function() {
            if (this.state === 'running') {
              this.brunoltUnlocked = true;
              this.restSoon();
            }
          }.bind(this));
          contexts.push(this);
        }
        get destination() { return this.output; }
        createBufferSource() {
          var voice = super.createBufferSource();
          var context = this;
          var start = voice.start;
          voice.start = function() {
            context.voiceStarted(voice);
            return start.apply(voice, arguments);
          };
          return voice;
        }
        voiceStarted(voice) {
          var context = this;
          var ended = false;
          this.voices++;
          clearTimeout(this.restTimer);
          voice.addEventListener('ended', function() {
            if (ended) return;
            ended = true;
            context.voices--;
            context.restSoon();
          });
          if (this.state === 'suspended' && (this.brunoltUnlocked || gestured)) this.resume();
        }
        restSoon() {
          clearTimeout(this.restTimer);
          if (this.voices > 0) return;
          var context = this;
          this.restTimer = setTimeout(function() {
            if (context.voices === 0 && context.state === 'running') context.suspend();
          }, AUDIO_REST_MS);
        }
      };
      window.AudioContext = PageAudioContext;
      if (window.webkitAudioContext) window.webkitAudioContext = PageAudioContext;
    }
    return {
      // A key, a click or a touch lets the browser's audio start.
      unlock: function() {
        gestured = true;
        if (typeof gesture === 'function') gesture();
        contexts.forEach(function(context) {
          if (context.state === 'suspended' && !context.brunoltUnlocked) context.resume();
        });
      },
      muted: function() { return muted; },
      setMuted: function(on) {
        muted = on;
        try {
          window.localStorage.setItem(MUTE_KEY, on ? '1' : '0');
        } catch (e) {
        }
        contexts.forEach(function(context) { context.output.gain.value = level(context); });
      },
      // The loudest sample the page sends out now (0 when silent or resting).
      level: function() {
        var loudest = 0;
        contexts.forEach(function(context) {
          if (context.state !== 'running') return;
          var samples = new Float32Array(context.meter.fftSize);
          context.meter.getFloatTimeDomainData(samples);
          for (var i = 0; i < samples.length; i++) loudest = Math.max(loudest, Math.abs(samples[i]));
        });
        return loudest;
      }
    };
  })();
  ['pointerup', 'touchend', 'mousedown'].forEach(function(type) {
    document.addEventListener(type, function() { audio.unlock(); }, true);
  });

  // --- The page's buttons --------------------------------------------------------------
  var muteButton = document.getElementById('mute');
  function showMute() {
    muteButton.textContent = audio.muted() ? BRUNOLT_SAY.soundOff : BRUNOLT_SAY.soundOn;
    muteButton.setAttribute('aria-pressed', audio.muted() ? 'true' : 'false');
  }
  muteButton.addEventListener('click', function() {
    audio.setMuted(!audio.muted());
    showMute();
  });
  showMute();
  var fullScreenButton = document.getElementById('fullscreen');
  fullScreenButton.addEventListener('click', toggleFullScreen);
  function showTouchParts() { fullScreenButton.hidden = !coarse.matches; }
  coarse.addEventListener('change', showTouchParts);
  showTouchParts();
  document.getElementById('again').addEventListener('click', function() {
    window.location.reload();
  });

  // --- The program's end: the canvas dimmed under the page's own message ---------------------
  var ended = Module.onProgramEnded;
  Module.onProgramEnded = function(code) {
    canvas.classList.add('ended');
    document.getElementById('ended').hidden = false;
    document.getElementById('again').focus();
    if (ended) ended(code);
    document.title = 'Brunolt';
  };
  // A click on the page's own buttons gives the keys back to the game; a button reached with
  // Tab keeps the focus.
  canvas.addEventListener('mousedown', function() { canvas.focus(); });
  [muteButton, fullScreenButton].forEach(function(button) {
    button.addEventListener('click', function(event) {
      if (event.detail > 0) canvas.focus();
    });
  });
  canvas.focus();

  return {
    canvas: canvas,
    coarse: coarse,
    fit: fit,
    sendKey: sendKey,
    keyDown: keyDown,
    keyUp: keyUp,
    audio: audio
  };
})();
