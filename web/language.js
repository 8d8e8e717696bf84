// Runs before the program: the language the player chose on the page (words.js reads it from
// the browser's storage, Italian until then) goes to the game as --lang, and the page shows the
// "Italiano | English" switch; a new choice starts the game again in that language.
// SPDX-License-Identifier: GPL-2.0-or-later
(function() {
  // The program's threads load this file too, in workers without a page.
  if (typeof document === 'undefined') return;
  // A page without words.js plays the Italian game.
  var chosen = typeof BRUNOLT_LANGUAGE === 'string' ? BRUNOLT_LANGUAGE : 'it';
  var languages = typeof BRUNOLT_LANGUAGES === 'object' ? BRUNOLT_LANGUAGES : [['it', 'Italiano']];
  Module['arguments'] = (Module['arguments'] || []).concat(['--lang', chosen]);
  window.brunoltLanguage = chosen;

  function choose(code) {
    if (code === chosen) return;
    try {
      window.localStorage.setItem(BRUNOLT_LANGUAGE_KEY, code);
    } catch (e) {
      return;
    }
    window.location.reload();
  }
  // Beside the page's buttons (page.css), the chosen language marked as the current one.
  function addSwitch() {
    var box = document.createElement('span');
    box.id = 'language';
    languages.forEach(function(l, i) {
      if (i > 0) box.appendChild(document.createTextNode(' | '));
      var link = document.createElement('a');
      link.textContent = l[1];
      link.href = '#';
      link.lang = l[0];
      link.dataset.lang = l[0];
      if (l[0] === chosen) link.setAttribute('aria-current', 'true');
      link.addEventListener('click', function(event) {
        event.preventDefault();
        choose(l[0]);
      });
      box.appendChild(link);
    });
    (document.getElementById('bar') || document.body).appendChild(box);
  }
  if (document.body) addSwitch();
  else document.addEventListener('DOMContentLoaded', addSwitch);
})();
