// "Behind the reply": a panel under the screen that shows how the doctor
// chose each reply, from the accounts the program writes for every turn (the
// text vorna --explain writes; console/web/webdevice.cpp hands each one to
// web/page.js, which passes it on here). Off by default: closed, it is one
// button, and the screen is as it would be without it. Loaded after the page
// is drawn, with its style (web/panel.css), so that the title screen does not
// wait for it.
//
// What web/page.js calls, through window.vornaPanel:
//   Begin()        a consultation starts: the accounts of the last one go
//   Account(text)  one account, whole lines, ending with a blank line
// Keys pressed while the focus is in the panel are the panel's, as with any
// control outside the screen (page.js); Shift-Tab, or a click on the screen,
// goes back to typing.
'use strict';

window.vornaPanel = (() => {
  // The most accounts kept (for saving), and shown (for scrolling back).
  const keptLimit = 2000;
  const shownLimit = 100;

  const style = document.createElement('link');
  style.rel = 'stylesheet';
  style.href = 'panel.css';
  document.head.append(style);

  const box = document.createElement('section');
  box.id = 'behind';
  box.hidden = true;  // until its style is in
  style.addEventListener('load', () => {
    box.hidden = false;
  });
  box.setAttribute('aria-label', 'Behind the reply');
  box.innerHTML = `
<button id="behind-button" type="button" aria-expanded="false" aria-controls="behind-panel">Behind the reply</button>
<div id="behind-panel" hidden>
<p id="behind-about">How the doctor chose each reply, the latest last: scroll up for the
earlier ones. "Save the consultation" keeps the conversation alone, as ever; "Save these
accounts" keeps these, as <kbd>vorna --explain</kbd> writes them.</p>
<div id="behind-log" tabindex="0" role="region" aria-label="How each reply was made, the latest last"></div>
<button id="behind-save" type="button">Save these accounts</button>
</div>`;
  (document.getElementById('help') || document.querySelector('main')).after(box);

  const button = box.querySelector('#behind-button');
  const panel = box.querySelector('#behind-panel');
  const log = box.querySelector('#behind-log');
  const save = box.querySelector('#behind-save');

  let accounts = [];  // the texts, oldest first
  let dropped = 0;    // accounts no longer kept
  let saveUrl = '';

  function Open() {
    return button.getAttribute('aria-expanded') === 'true';
  }

  // An account as shown: a line of its own for each of its lines, those it
  // broke to fit 72 columns joined again (a line that begins at the labels'
  // column goes on the one before), so that the panel breaks them to fit its
  // own width, under the text after the label.
  function Shown(text) {
    const pre = document.createElement('pre');
    for (const line of text.replace(/\n+$/, '').replace(/\n {12}/g, ' ').split('\n')) {
      const span = document.createElement('span');
      span.textContent = line;
      pre.append(span);
    }
    return pre;
  }

  // The log holds the latest accounts while the panel is open; closed, it is
  // left empty, so that a long consultation costs nothing but the texts.
  function Fill() {
    log.replaceChildren(...accounts.slice(-shownLimit).map(Shown));
    log.scrollTop = log.scrollHeight;
  }

  function Toggle() {
    const open = !Open();
    button.setAttribute('aria-expanded', String(open));
    panel.hidden = !open;
    // Open, the screen gives up some height, so that the panel is in view too.
    document.documentElement.classList.toggle('behind-open', open);
    if (open) {
      Fill();
      box.scrollIntoView({block: 'nearest'});
    } else {
      log.replaceChildren();
    }
  }

  // A click with the mouse leaves the focus where typing goes on (a blank
  // typed next must not close the panel); with the keyboard it stays.
  function Release(e) {
    if (e.detail > 0) e.currentTarget.blur();
  }

  button.addEventListener('click', (e) => {
    Toggle();
    Release(e);
  });

  // Downloads the accounts kept, as accounts.txt.
  save.addEventListener('click', (e) => {
    if (saveUrl) URL.revokeObjectURL(saveUrl);
    const parts = dropped ? [`(${dropped} earlier accounts were not kept)\n\n`] : [];
    saveUrl = URL.createObjectURL(new Blob(parts.concat(accounts), {type: 'text/plain;charset=utf-8'}));
    const link = document.createElement('a');
    link.href = saveUrl;
    link.download = 'accounts.txt';
    link.click();
    Release(e);
  });

  return {
    Begin() {
      accounts = [];
      dropped = 0;
      log.replaceChildren();
    },
    Account(text) {
      accounts.push(text);
      if (accounts.length > keptLimit) {
        accounts.shift();
        ++dropped;
      }
      if (!Open()) return;
      log.append(Shown(text));
      while (log.childElementCount > shownLimit) log.firstElementChild.remove();
      log.scrollTop = log.scrollHeight;
    },
  };
})();
