// Playing by touch: keys for thumbs, a tap on the screen as "any key", and the device's own
// keyboard while the program waits for typed characters. Shown only where the pointer is a finger.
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

  // key, browser key number, character, label, name read out, repeats
  var KEYS = [
    ['F1', 112, null, 'F1 Suono sì', 'F1, suono sì', false],
    ['F2', 113, null, 'F2 Suono no', 'F2, suono no', false],
    ['F4', 115, null, 'F4 Sospetti', 'F4, elenco dei sospettati', false],
    ['Escape', 27, null, 'Esc', 'Esc', false],
    ['Backspace', 8, null, '\u2190', 'Backspace', false],
    [' ', 32, ' ', 'Spazio', 'Spazio', false],
    ['ArrowUp', 38, null, '\u25b2', 'Freccia su', true],
    ['ArrowLeft', 37, null, '\u25c0', 'Freccia sinistra', true],
    ['ArrowDown', 40, null, '\u25bc', 'Freccia giù', true],
    ['ArrowRight', 39, null, '\u25b6', 'Freccia destra', true],
    ['Enter', 13, '\r', 'Invio', 'Invio', false]
  ];

  KEYS.forEach(function(entry) {
    var key = entry[0], code = entry[1], text = entry[2], repeats = entry[5];
    var button = document.createElement('button');
    button.type = 'button';
    button.dataset.key = key;
    button.textContent = entry[3];
    button.setAttribute('aria-label', entry[4]);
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
