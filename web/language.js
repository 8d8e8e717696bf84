// Runs before the program: the language the player chose on the page (remembered in the
// browser's storage, Italian until then) goes to the game as --lang, and the page shows the
// "Italiano | English" switch; a new choice starts the game again in that language.
(function() {
  // The program's threads load this file too, in workers without a page.
  if (typeof document === 'undefined') return;
  var languages = [['it', 'Italiano'], ['en', 'English']];
  var key = 'brunolt-lang';
  var chosen = 'it';
  try {
    chosen = window.localStorage.getItem(key) || 'it';
  } catch (e) {
    // Storage refused (private windows): the game stays Italian.
  }
  if (!languages.some(function(l) { return l[0] === chosen; })) chosen = 'it';
  Module['arguments'] = (Module['arguments'] || []).concat(['--lang', chosen]);
  document.documentElement.lang = chosen;
  window.brunoltLanguage = chosen;

  function choose(code) {
    if (code === chosen) return;
    try {
      window.localStorage.setItem(key, code);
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
  // The page's own words in English: its status line is rewritten whenever it changes to one
  // of the texts below; a text that is not listed stays as it is.
  var english = {
    'Caricamento...': 'Loading...',
    'Un tasto o un clic accende il suono.': 'A key or a click turns the sound on.',
    'Il programma è terminato. Ricarica la pagina per giocare ancora.':
        'The program has ended. Reload the page to play again.',
    'Questa pagina va servita con le intestazioni COOP/COEP (tools/web.sh --serve).':
        'This page must be served with the COOP/COEP headers (tools/web.sh --serve).'
  };
  function followLanguage() {
    var status = document.getElementById('status');
    if (chosen !== 'en' || !status) return;
    var translate = function() {
      var words = english[status.textContent];
      if (words) status.textContent = words;
    };
    translate();
    new MutationObserver(translate).observe(status, {childList: true, characterData: true});
  }
  function start() {
    addSwitch();
    followLanguage();
  }
  if (document.body) start();
  else document.addEventListener('DOMContentLoaded', start);
})();
