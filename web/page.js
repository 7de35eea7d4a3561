// The page's side of the web device (console/web/webdevice.cpp). The keys the
// program uses, typed or pasted, become the bytes a terminal would send; every
// other key stays the browser's. The program's screen is drawn as 25 lines of
// text; the lines the doctor writes are announced to screen readers; the end
// offers a fresh consultation and the transcript as a file. The program
// decides everything else: this side has no clock of its own beyond the waits
// the program asks for.
'use strict';

(() => {
  const screen = document.getElementById('screen');
  const rows = Array.from(screen.querySelectorAll('.row'));
  const cursor = document.getElementById('cursor');
  const keys = document.getElementById('keys');
  const said = document.getElementById('said');
  const begin = document.getElementById('begin');
  const end = document.getElementById('end');
  const again = document.getElementById('again');
  const save = document.getElementById('save');
  // "Behind the reply" (web/panel.js, loaded after this file), once it is there.
  const Panel = () => window.vornaPanel;
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // The keys without a character of their own that the program takes, as the
  // bytes a terminal sends for them. The other function keys are the
  // browser's: F1 help, F3 find again, F5 reload, F6 the address bar, F7 caret
  // browsing, F10 the menu bar, F11 full screen, F12 the developer tools; so
  // are Tab and Shift+Tab, which move the focus.
  const namedKeys = {
    Enter: '\r',
    Backspace: '\x7f',
    Escape: '\x1b',
    ArrowUp: '\x1b[A',
    ArrowDown: '\x1b[B',
    ArrowRight: '\x1b[C',
    ArrowLeft: '\x1b[D',
    Home: '\x1b[H',
    End: '\x1b[F',
    Insert: '\x1b[2~',
    Delete: '\x1b[3~',
    PageUp: '\x1b[5~',
    PageDown: '\x1b[6~',
    F2: '\x1bOQ',
    F4: '\x1bOS',
    F8: '\x1b[19~',
    F9: '\x1b[20~',
  };

  // The control keys the program takes: Ctrl-C interrupts (unless text is
  // selected: then it is the browser's copy), Ctrl-D is the end of the input.
  // Ctrl-L is the page's own: it draws the screen again.
  const controlKeys = {c: '\x03', d: '\x04'};
  const redraw = {};

  // The most lines the screen reader's log keeps.
  const saidLimit = 50;

  // --- One consultation's state (Begin resets it) ---
  let listening = false;  // a program is running and takes keys
  let heard = false;      // the program has taken a key: the title screen is over
  let waiting = [];       // chunks of bytes not yet taken (Uint8Array)
  let waitingOffset = 0;  // bytes of waiting[0] already taken
  let wakeUp = null;      // resumes the program from its wait
  let wakeTimer = 0;
  let glyphs = [];        // screen code to the character drawn
  let shownRows = [];     // each row's 80 characters as last drawn
  let shownRow = 0;
  let shownCol = 0;
  let shownBells = 0;
  let transcript = [];    // the plain transcript, in pieces

  // The line being typed, as the screen shows it: from where the cursor stood
  // when the program first waited on its row, up to the cursor. The hidden
  // text area holds it, for screen readers and input methods.
  let lineRow = -1;
  let lineCol = 0;
  let line = '';
  let composing = false;  // an input method's composition is under way
  let syncLater = false;  // the text area changed while the program was busy

  let yielding = false;   // the wait is one turn of the event loop
  const yieldChannel = new MessageChannel();
  yieldChannel.port1.onmessage = () => {
    if (yielding) Wake();
  };

  // Ends the program's wait, timer and all; returns what resumes it (null
  // when it was not waiting).
  function StopWaiting() {
    if (wakeTimer) clearTimeout(wakeTimer);
    wakeTimer = 0;
    yielding = false;
    const resume = wakeUp;
    wakeUp = null;
    return resume;
  }

  function Wake() {
    StopWaiting()?.();
  }

  // Queues bytes for the program and wakes it: when it was waiting, it has
  // taken them, drawn and waited again by the time this returns.
  function Send(bytes) {
    if (!listening) return;
    if (typeof bytes === 'string') bytes = encoder.encode(bytes);
    if (bytes.length === 0) return;
    waiting.push(bytes);
    Wake();
  }

  // The device's imports (called from console/web/webdevice.cpp and app/webmain.cpp).
  const device = {
    Start(table) {
      glyphs = Array.from(table, (c) => String.fromCodePoint(c));
    },
    Take(out) {
      let n = 0;
      while (n < out.length && waiting.length > 0) {
        const chunk = waiting[0];
        const count = Math.min(out.length - n, chunk.length - waitingOffset);
        out.set(chunk.subarray(waitingOffset, waitingOffset + count), n);
        n += count;
        waitingOffset += count;
        if (waitingOffset === chunk.length) {
          waiting.shift();
          waitingOffset = 0;
        }
      }
      if (n > 0 && !heard) {
        heard = true;
        begin.hidden = true;
        keys.removeAttribute('aria-describedby');
      }
      return n;
    },
    Wait(deadline, resume) {
      wakeUp = resume;
      if (syncLater && waiting.length === 0) {
        syncLater = false;
        queueMicrotask(Sync);
      }
      const delay = Math.ceil(deadline - performance.now());
      if (deadline >= 0 && delay <= 0) {
        yielding = true;  // one turn of the event loop, even with bytes waiting
        yieldChannel.port2.postMessage(null);
      } else if (waiting.length > 0) {
        Wake();
      } else if (deadline >= 0) {
        // Whole milliseconds, rounded up: a timer never wakes before the deadline.
        wakeTimer = setTimeout(Wake, delay);
      }
    },
    Show(cells, row, col, bells, cursorOn) {
      for (let r = 0; r < rows.length; ++r) {
        let text = '';
        for (let c = r * 80; c < r * 80 + 80; ++c) text += glyphs[cells[c]];
        if (text !== shownRows[r]) {
          shownRows[r] = text;
          DrawRow(r);
        }
      }
      shownRow = row;
      shownCol = col;
      DrawCursor(cursorOn);
      if (bells !== shownBells) {
        shownBells = bells;
        screen.classList.remove('bell');
        void screen.offsetWidth;  // starts the flash again
        screen.classList.add('bell');
      }
      if (row !== lineRow || col < lineCol) {
        lineRow = row;
        lineCol = col;
      }
      line = shownRows[row].slice(lineCol, col);
      if (!composing) Arm();
    },
    Text(kind, bytes) {
      const text = decoder.decode(bytes);
      if (kind === 1) Announce(text);
      else if (kind === 3) Panel()?.Account(text);
      else transcript.push(text);
    },
    Seed() {
      const m = /^#seed=(\d{1,5})$/.exec(location.hash);
      return m && Number(m[1]) <= 65535 ? Number(m[1]) : -1;
    },
    Ended() {
      listening = false;
      Wake();
      if (save.href) URL.revokeObjectURL(save.href);
      save.href = URL.createObjectURL(new Blob(transcript, {type: 'text/plain;charset=utf-8'}));
      begin.hidden = true;
      end.hidden = false;
      again.focus();
    },
  };

  // A row holds its text without the blanks that pad it to 80 columns, so
  // that neither a screen reader nor a copy has them.
  function DrawRow(r) {
    rows[r].textContent = shownRows[r].replace(/ +$/, '');
  }

  // The cursor is put where the program left it and blinks again from the
  // start (see page.css).
  function DrawCursor(on) {
    screen.style.setProperty('--row', shownRow);
    screen.style.setProperty('--col', shownCol);
    cursor.classList.toggle('off', !on);
    for (const a of cursor.getAnimations()) {
      a.currentTime = 0;
      a.play();
    }
  }

  // Ctrl-L: the screen drawn again from what the program last showed, over
  // whatever else has written on the page (a translation, an extension).
  function Redraw() {
    if (shownRows.length === 0) return;
    rows.forEach((row, r) => DrawRow(r));
    DrawCursor(!cursor.classList.contains('off'));
  }

  // The title screen is not announced (the page's own line says how to
  // begin), nor what is typed: the text area holds that.
  function Announce(text) {
    if (!heard) return;
    for (const l of text.split('\n')) {
      if (l.trim() === '') continue;
      const p = document.createElement('p');
      p.textContent = l.trim();
      said.append(p);
    }
    while (said.childElementCount > saidLimit) said.firstElementChild.remove();
  }

  // --- Keys ---

  function Selected() {
    const s = document.getSelection();
    return s !== null && !s.isCollapsed && s.toString() !== '';
  }

  // The bytes for a key press, redraw for Ctrl-L, or null when the key is the
  // browser's (or an input method's).
  function KeyBytes(e) {
    if (e.isComposing || e.keyCode === 229 || e.metaKey) return null;
    const key = e.key;
    const character = [...key].length === 1;
    if (character && e.getModifierState('AltGraph')) return key;
    if (e.ctrlKey && !e.altKey && !e.shiftKey) {
      const letter = key.toLowerCase();
      if (letter === 'l') return redraw;
      if (!Object.hasOwn(controlKeys, letter)) return null;
      if (letter === 'c' && Selected()) return null;  // the browser's copy
      return controlKeys[letter];
    }
    if (e.ctrlKey || e.altKey) return null;
    if (Object.hasOwn(namedKeys, key)) return namedKeys[key];
    return character ? key : null;
  }

  // Keys go to the program while the focus is on the screen or on nothing in
  // particular; a button, link or panel (the end's, "Behind the reply", or
  // any other the page has) keeps its own keys.
  function ForTheProgram() {
    const a = document.activeElement;
    return a === null || a === document.body || a === document.documentElement ||
        screen.contains(a);
  }

  document.addEventListener('keydown', (e) => {
    if (!listening || !ForTheProgram()) return;
    // A dead key or an input method composes in the text area.
    if (document.activeElement !== keys && !e.ctrlKey && !e.altKey && !e.metaKey)
      keys.focus({preventScroll: true});
    const bytes = KeyBytes(e);
    if (bytes === null) return;
    e.preventDefault();
    if (bytes === redraw) Redraw();
    else Send(bytes);
  });

  document.addEventListener('paste', (e) => {
    if (!listening || !ForTheProgram()) return;
    e.preventDefault();
    Send(e.clipboardData.getData('text/plain'));
  });

  // The text area holds the line being typed, the caret at its end.
  function Arm() {
    if (keys.value !== line) keys.value = line;
    if (keys.selectionStart !== line.length || keys.selectionEnd !== line.length)
      keys.setSelectionRange(line.length, line.length);
  }

  // What the browser itself did to the text area (a phone's on-screen
  // keyboard, an input method's composition, dictation, a word's erasing) is
  // typed as the difference from the line the screen shows: Backspaces for
  // the shown characters that are no longer there, then the new characters.
  // Every Backspace erases a character the screen shows, so a character the
  // program did not take (an accent on its own, a letter it cannot show) is
  // never made up for with one of the visitor's. The program draws before
  // Send returns, so the line is up to date for the next change; while it is
  // busy, the difference waits for its next wait.
  function Sync() {
    if (!wakeUp || waiting.length > 0) {
      syncLater = true;
      return;
    }
    const shown = [...line];
    const now = [...keys.value.replace(/\r\n?/g, '\n')];
    let same = 0;
    while (same < shown.length && same < now.length && shown[same] === now[same]) ++same;
    Send('\x7f'.repeat(shown.length - same) + now.slice(same).join('').replaceAll('\n', '\r'));
    if (!composing) Arm();
  }

  keys.addEventListener('beforeinput', (e) => {
    // The text area's own undo would bring back text the screen no longer has.
    if (e.inputType.startsWith('history') || e.inputType.startsWith('format')) e.preventDefault();
  });
  keys.addEventListener('input', Sync);
  keys.addEventListener('compositionstart', () => {
    composing = true;
  });
  keys.addEventListener('compositionend', () => {
    composing = false;
    Sync();
  });

  // A tap on the page gives the text area the focus, which opens a phone's
  // keyboard; on the title screen it is also the key that goes in. A mouse
  // click leaves the focus alone, so that text can be selected on the screen
  // and copied; keys reach the program either way, and the first one typed
  // gives the text area the focus (see keydown). (A finger that scrolls or
  // selects ends in pointercancel or a selection, not in a tap.)
  // (Firefox's click after a tap would move the focus to the page itself:
  // the click gives it back.)
  function Tapped(e) {
    return listening && e.pointerType !== 'mouse' && !Selected() &&
        !(e.target.closest('a, button, input, select, summary, [tabindex]') && !screen.contains(e.target));
  }
  document.addEventListener('pointerup', (e) => {
    if (!Tapped(e)) return;
    keys.focus({preventScroll: true});
    if (!heard && screen.contains(e.target)) Send(' ');
  });
  document.addEventListener('click', (e) => {
    if (e.pointerType !== undefined && Tapped(e)) keys.focus({preventScroll: true});
  });

  // --- Consultations ---

  // The program's WebAssembly travels inside vorna.js (as base64), so that
  // the page works wherever its files are, a folder opened from disk too.
  const program = Promise.resolve().then(() => {
    const text = atob(self.vornaWasm);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return WebAssembly.compile(bytes);
  });

  function Begin() {
    // A consultation still waiting is left where it is, never to be woken.
    StopWaiting();
    waiting = [];
    waitingOffset = 0;
    shownRows = [];
    shownBells = 0;
    transcript = [];
    heard = false;
    lineRow = -1;
    line = '';
    composing = false;
    syncLater = false;
    Arm();
    said.replaceChildren();
    Panel()?.Begin();
    end.hidden = true;
    begin.hidden = false;
    keys.setAttribute('aria-describedby', 'begin');
    listening = true;
    VornaModule({
      vorna: device,
      instantiateWasm(imports, receive) {
        program
          .then((m) => WebAssembly.instantiate(m, imports).then((i) => receive(i, m)))
          .catch(Failed);
        return {};
      },
    }).catch(Failed);
    keys.focus({preventScroll: true});
  }

  function Failed(error) {
    listening = false;
    rows[0].textContent = 'The program could not start: ' + error;
    console.error(error);
  }

  again.addEventListener('click', () => {
    // A fresh start takes its seed from the title wait again.
    if (location.hash) history.replaceState(null, '', location.pathname + location.search);
    Begin();
  });

  // A #seed=N put in the address of the open page starts a consultation with it.
  addEventListener('hashchange', Begin);

  Begin();
})();
