// Runs before the program: the language the player chose on the page (words.js reads it from
// the browser's storage, Italian until then) goes to the game as --lang, and the page shows the
// "Italiano | English" switch; a new choice starts the game again in that language.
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
  function addSwitch() {
    var bar = document.createElement('div');
    bar.id = 'language';
    bar.style.marginTop = '8px';
    languages.forEach(function(l, i) {
      if (i > 0) bar.appendChild(document.createTextNode(' | '));
      var link = document.createElement('a');
      link.textContent = l[1];
      link.href = '#';
      link.dataset.lang = l[0];
      link.style.color = l[0] === chosen ? '#fff' : '#aaa';
      link.style.fontWeight = l[0] === chosen ? 'bold' : 'normal';
      link.addEventListener('click', function(event) {
        event.preventDefault();
        choose(l[0]);
      });
      bar.appendChild(link);
    });
    document.body.appendChild(bar);
  }
  if (document.body) addSwitch();
  else document.addEventListener('DOMContentLoaded', addSwitch);
})();
