// web/page_texts.js: the page's own texts in Polish and English, the
// language shown, how a file's name appears in them, and the making of
// elements. The page's
// scripts (this one first) share the object `mirtalon`; each adds what it
// offers the others.
'use strict';
const mirtalon = {};
(() => {
  // The page's own texts; the program's lines are shown as it prints them.
  // "%s" stands for the argument of an element's text.
  const kTexts = {
    pl: {
      title: 'mirtalon: pliki ROZ na SRJ',
      heading: 'Zamiana rozkładów jazdy ROZ na SRJ',
      lead: 'Tu, w przeglądarce, zamienisz pliki .roz na .srj — bajt w bajt ' +
        'takie same jak z programu mirtalon.',
      drop: 'Upuść tu pliki .roz albo folder',
      pick: 'lub kliknij, aby wybrać pliki',
      pickTouch: 'lub dotknij, aby wybrać pliki',
      save: 'Zapisz %s',
      zip: 'Zapisz wszystkie w srj.zip',
      cancel: 'Anuluj',
      cancelled: 'anulowano: %s',
      changed: 'Plik %s zmienił się w trakcie czytania: zamiana przerwana.',
      progress: 'Postęp konwersji pliku %s',
      empty: 'W upuszczonym folderze nie ma plików .roz.',
      broken: 'Błąd strony: konwersja przerwana.',
      clear: 'Wyczyść',
      cleared: 'Usunięto najstarsze wyniki (%s), by zwolnić pamięć na nowe.',
      other: 'English',
      version: 'mirtalon %s',
      privacy: 'Nic nie opuszcza Twojego urządzenia: pliki są czytane ' +
        'i zapisywane tylko w tej przeglądarce.',
      licence: 'Licencja MIT',
      notices: 'Składniki strony i ich licencje',
      timetable: 'Pokaż rozkład',
    },
    en: {
      title: 'mirtalon: ROZ files to SRJ',
      heading: 'Convert ROZ timetables to SRJ',
      lead: 'Your .roz files become .srj files here, in the browser: ' +
        'byte for byte as the mirtalon program writes them.',
      drop: 'Drop .roz files or a folder here',
      pick: 'or click to choose files',
      pickTouch: 'or tap to choose files',
      save: 'Save %s',
      zip: 'Save all in srj.zip',
      cancel: 'Cancel',
      cancelled: 'cancelled: %s',
      changed: 'The file %s changed while it was read: conversion stopped.',
      progress: 'Progress of %s',
      empty: 'The dropped folder holds no .roz files.',
      broken: 'Page error: the conversion stopped.',
      clear: 'Clear',
      cleared: 'The oldest results (%s) were cleared to free memory for new ones.',
      other: 'Polski',
      version: 'mirtalon %s',
      privacy: 'Nothing leaves your device: the files are read and ' +
        'saved in this browser only.',
      licence: 'MIT licence',
      notices: 'What the page contains, and its licences',
      timetable: 'Show timetable',
    },
  };
  let language = /^pl\b/i.test(navigator.language || '') ? 'pl' : 'en';

  // Controls that turn the direction of the text after them: in the page's
  // own texts each shows as a visible mark, so that a name cannot show as
  // another ("rozkład<U+202E>gpj.roz" as "rozkładzor.jpg").
  const kBidiControls = /[\u202A-\u202E\u2066-\u2069]/g;

  // \a name as the page's own texts show it.
  function shownName(name) {
    return String(name).replace(kBidiControls, (control) =>
      '⟨U+' + control.charCodeAt(0).toString(16).toUpperCase() + '⟩');
  }

  // The text \a key with \a argument for its "%s" (taken as it is, never
  // as a pattern).
  function text(key, argument) {
    return kTexts[language][key].split('%s').join(shownName(argument || ''));
  }

  // Sets the text of \a element from key \a key (and its argument).
  function setText(element, key, argument) {
    element.dataset.text = key;
    if (argument !== undefined) element.dataset.argument = argument;
    element.textContent = text(key, element.dataset.argument);
  }

  function showLanguage() {
    document.documentElement.lang = language;
    document.title = kTexts[language].title;
    for (const element of document.querySelectorAll('[data-text]')) {
      setText(element, element.dataset.text);
    }
    for (const bar of document.querySelectorAll('progress')) {
      bar.setAttribute('aria-label', text('progress', bar.dataset.argument));
    }
    const other = language === 'pl' ? 'en' : 'pl';
    document.getElementById('language').lang = other;
    for (const listener of languageListeners) listener(language);
  }

  // What else shows the page's texts, told of each change of language.
  const languageListeners = [];
  function onLanguage(listener) {
    languageListeners.push(listener);
  }

  document.getElementById('language').addEventListener('click', () => {
    language = language === 'pl' ? 'en' : 'pl';
    showLanguage();
  });
  // "Click" or, on a touch screen, "tap".
  if (window.matchMedia && matchMedia('(pointer: coarse)').matches) {
    document.querySelector('#drop .pick').dataset.text = 'pickTouch';
  }

  // A new element \a tag of class \a className, added to \a parent, with
  // the text \a text where one is given.
  function element(tag, className, parent, text) {
    const made = document.createElement(tag);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    if (parent) parent.appendChild(made);
    return made;
  }

  // \a text with %1, %2, ... replaced by \a args in order.
  function fill(text, ...args) {
    return text.replace(/%(\d)/g, (_, n) => String(args[Number(n) - 1]));
  }

  Object.assign(mirtalon, {text, setText, shownName, showLanguage, element, fill,
    language: () => language, onLanguage});
})();
