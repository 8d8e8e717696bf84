// Playing by touch: keys for thumbs, a tap on the screen as "any key", and the device's own
// keyboard while the program waits for typed characters. Shown only where the pointer is a finger.
// SPDX-License-Identifier: GPL-2.0-or-later
(function() {
  'use strict';
  var page = BrunoltPage;
  var keysBox = document.getElementById('keys');
  var typingBox = document.getElementById('typing-box');
  var typing = document.getElementById('typing');
  // Held arrows repeat as a keyboard does.
  var REPEAT_DELAY_MS = 500;
  var REPEAT_EVERY_MS = 100;
  // The game asks for one character at a time: the field stays open between two of them.
  var TYPING_CLOSE_MS = 400;
  // A tap answers "press any key" with a key that no screen gives a meaning to.
  var TAP_KEY = {key: 'End', code: 35};

  // key, browser key number, character, repeats; the word on each key and its name read out
  // are the page's words (touchKeys).
  var KEYS = [
    ['F1', 112, null, false],
    ['F2', 113, null, false],
    ['F4', 115, null, false],
    ['Escape', 27, null, false],
    ['Backspace', 8, null, false],
    [' ', 32, ' ', false],
    ['ArrowUp', 38, null, true],
    ['ArrowLeft', 37, null, true],
    ['ArrowDown', 40, null, true],
    ['ArrowRight', 39, null, true],
    ['Enter', 13, '\r', false]
  ];

  KEYS.forEach(function(entry) {
    var key = entry[0], code = entry[1], text = entry[2], repeats = entry[3];
    var words = BRUNOLT_SAY.touchKeys[key];
    var button = document.createElement('button');
    button.type = 'button';
    button.dataset.key = key;
    button.textContent = words[0];
    button.setAttribute('aria-label', words[1]);
    var repeatTimer = 0;
    var held = false;
    function release() {
      if (!held) return;
      held = false;
      clearTimeout(repeatTimer);
      button.classList.remove('held');
      page.keyUp(key, code);
    }
    function repeat() {
      page.keyDown(key, code, text);
      repeatTimer = setTimeout(repeat, REPEAT_EVERY_MS);
    }
    button.addEventListener('pointerdown', function(event) {
      event.preventDefault();
      if (held) return;
      held = true;
      button.classList.add('held');
      page.keyDown(key, code, text);
      if (repeats) repeatTimer = setTimeout(repeat, REPEAT_DELAY_MS);
    });
    ['pointerup', 'pointercancel', 'pointerleave'].forEach(function(type) {
      button.addEventListener(type, release);
    });
    // A button worked from a keyboard or a screen reader is one press and release.
    button.addEventListener('click', function(event) {
      if (event.detail === 0) page.sendKey(key, code, text);
    });
    button.addEventListener('contextmenu', function(event) { event.preventDefault(); });
    // A tapped key takes no focus: the typing field keeps it, and with it the device's keyboard.
    button.addEventListener('mousedown', function(event) { event.preventDefault(); });
    keysBox.appendChild(button);
  });

  // While the program waits for typed characters the field opens (a tap on it, or on the
  // screen, brings up the device's keyboard); each character reaches the game as its key.
  var typingWanted = false;
  var closeTimer = 0;
  Module.brunoltTyping = function(wanted) {
    typingWanted = wanted;
    clearTimeout(closeTimer);
    if (!page.coarse.matches) return;
    if (wanted) {
      if (typingBox.hidden) {
        typingBox.hidden = false;
        typing.focus();
      }
      return;
    }
    closeTimer = setTimeout(function() {
      typingBox.hidden = true;
      typing.blur();
    }, TYPING_CLOSE_MS);
  };
  function typeCharacter(character) {
    var upper = character.toUpperCase();
    var code = /^[A-Z0-9 ]$/.test(upper) ? upper.charCodeAt(0) : 0;
    page.sendKey(character, code, character);
  }
  typing.addEventListener('input', function() {
    var text = typing.value;
    typing.value = '';
    for (var i = 0; i < text.length; i++) typeCharacter(text[i]);
  });
  // The device keyboard's own Enter and erase key, which change nothing in an empty field.
  typing.addEventListener('keydown', function(event) {
    if (event.key === 'Enter') {
      event.preventDefault();
      page.sendKey('Enter', 13, '\r');
    } else if (event.key === 'Backspace' && typing.value === '') {
      event.preventDefault();
      page.sendKey('Backspace', 8, null);
    }
  });

  page.canvas.addEventListener('pointerup', function(event) {
    if (event.pointerType === 'mouse') return;
    if (typingWanted) {
      typingBox.hidden = false;
      typing.focus();
      return;
    }
    page.sendKey(TAP_KEY.key, TAP_KEY.code, null);
  });

  function showKeys() {
    keysBox.hidden = !page.coarse.matches;
    page.fit();
  }
  page.coarse.addEventListener('change', showKeys);
  showKeys();
})();
