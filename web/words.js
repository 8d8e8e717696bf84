// The page's own words in each language, and the language the player chose on the page.
// Loaded first, so that every other script of the page says its words from one table.
// SPDX-License-Identifier: GPL-2.0-or-later
var BRUNOLT_WORDS = {
  it: {
    screen: 'Lo schermo del gioco',
    loading: 'Caricamento...',
    soundHint: 'Un tasto, un clic o un tocco accende il suono.',
    ended: 'Il programma è terminato. Ricarica la pagina per giocare ancora.',
    endedCover: 'Il programma è terminato.',
    again: 'Gioca ancora',
    soundOn: 'Audio: sì',
    soundOff: 'Audio: no',
    fullScreen: 'Schermo intero',
    typing: 'Scrivi il nome',
    typingHere: 'Scrivi qui il nome',
    keys: 'Tasti',
    errorTitle: 'Brunolt (errore)',
    // {file} is the name of the file that did not arrive.
    missingFile: 'Il file {file} non è arrivato: controlla la connessione e ricarica la pagina.',
    unexpected: 'Il gioco si è interrotto per un errore imprevisto: ricarica la pagina.',
    noWebAssembly:
        'Questo browser non può far girare il gioco (manca WebAssembly): aprilo con un browser aggiornato.',
    storageRefused: 'Il browser non concede spazio: la classifica non verrà conservata.',
    // The touch keys: the word on the key, and its name read out.
    touchKeys: {
      F1: ['F1 Suono sì', 'F1, suono sì'],
      F2: ['F2 Suono no', 'F2, suono no'],
      F4: ['F4 Sospetti', 'F4, elenco dei sospettati'],
      Escape: ['Esc', 'Esc'],
      Backspace: ['\u2190', 'Backspace'],
      ' ': ['Spazio', 'Spazio'],
      ArrowUp: ['\u25b2', 'Freccia su'],
      ArrowLeft: ['\u25c0', 'Freccia sinistra'],
      ArrowDown: ['\u25bc', 'Freccia giù'],
      ArrowRight: ['\u25b6', 'Freccia destra'],
      Enter: ['Invio', 'Invio']
    }
  },
  en: {
    screen: 'The game\'s screen',
    loading: 'Loading...',
    soundHint: 'A key, a click or a touch turns the sound on.',
    ended: 'The program has ended. Reload the page to play again.',
    endedCover: 'The program has ended.',
    again: 'Play again',
    soundOn: 'Sound: on',
    soundOff: 'Sound: off',
    fullScreen: 'Full screen',
    typing: 'Type the name',
    typingHere: 'Type the name here',
    keys: 'Keys',
    errorTitle: 'Brunolt (error)',
    missingFile: 'The file {file} did not arrive: check the connection and reload the page.',
    unexpected: 'The game stopped on an unexpected error: reload the page.',
    noWebAssembly:
        'This browser cannot run the game (it lacks WebAssembly): open it in an up-to-date browser.',
    storageRefused: 'The browser grants no storage: the high-score table will not be kept.',
    touchKeys: {
      F1: ['F1 Sound on', 'F1, sound on'],
      F2: ['F2 Sound off', 'F2, sound off'],
      F4: ['F4 Suspects', 'F4, list of suspects'],
      Escape: ['Esc', 'Escape'],
      Backspace: ['\u2190', 'Backspace'],
      ' ': ['Space', 'Space'],
      ArrowUp: ['\u25b2', 'Up arrow'],
      ArrowLeft: ['\u25c0', 'Left arrow'],
      ArrowDown: ['\u25bc', 'Down arrow'],
      ArrowRight: ['\u25b6', 'Right arrow'],
      Enter: ['Enter', 'Enter']
    }
  }
};
// Each language named in itself, in the order of the page's switch.
var BRUNOLT_LANGUAGES = [['it', 'Italiano'], ['en', 'English']];
var BRUNOLT_LANGUAGE_KEY = 'brunolt-lang';
// Italian until the player chooses; a browser that refuses its storage keeps it Italian.
var BRUNOLT_LANGUAGE = (function() {
  var chosen = null;
  try {
    chosen = window.localStorage.getItem(BRUNOLT_LANGUAGE_KEY);
  } catch (e) {
  }
  return BRUNOLT_WORDS.hasOwnProperty(chosen) ? chosen : 'it';
})();
var BRUNOLT_SAY = BRUNOLT_WORDS[BRUNOLT_LANGUAGE];
document.documentElement.lang = BRUNOLT_LANGUAGE;
