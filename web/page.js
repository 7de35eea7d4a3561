// The page's side of the web device (console/web/webdevice.cpp). Keys typed or
// pasted anywhere on the page become the bytes a terminal would send; the
// program's screen is drawn as 25 lines of text; the lines the doctor writes
// are announced to screen readers; the end offers a fresh consultation and the
// transcript as a file. The program decides everything else: this side has no
// clock of its own beyond the waits the program asks for.
'use strict';

(() => {
  const screen = document.getElementById('screen');
  const rows = Array.from(screen.querySelectorAll('.row'));
  const cursor = document.getElementById('cursor');
  const keys = document.getElementById('keys');
  const said = document.getElementById('said');
  const end = document.getElementById('end');
  const again = document.getElementById('again');
  const save = document.getElementById('save');
  // "Behind the reply" (web/panel.js, loaded after this file), once it is there.
  const Panel = () => window.vornaPanel;
  const encoder = new TextEncoder();

  // The bytes of keys a terminal sends for keys without a character of their own.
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
    F1: '\x1bOP',
    F2: '\x1bOQ',
    F3: '\x1bOR',
    F4: '\x1bOS',
    F5: '\x1b[15~',
    F6: '\x1b[17~',
    F7: '\x1b[18~',
    F8: '\x1b[19~',
    F9: '\x1b[20~',
    F10: '\x1b[21~',
    F11: '\x1b[23~',
    F12: '\x1b[24~',
  };

  // The most lines the screen reader's log keeps.
  const saidLimit = 50;

  // --- One consultation's state (Begin resets it) ---
  let listening = false;  // a program is running and takes keys
  let waiting = [];       // chunks of bytes not yet taken (Uint8Array)
  let waitingOffset = 0;  // bytes of waiting[0] already taken
  let wakeUp = null;      // resumes the program from its wait
  let wakeTimer = 0;
  let glyphs = [];        // screen code to the character drawn
  let shownRows = [];
  let shownBells = 0;
  let transcript = [];    // the plain transcript, in pieces
  let saveUrl = '';
  let composed = '';      // what an input method's composition has typed so far

  let yielding = false;   // the wait is one turn of the event loop
  const yieldChannel = new MessageChannel();
  yieldChannel.port1.onmessage = () => {
    if (yielding) Wake();
  };

  function Wake() {
    if (wakeTimer) clearTimeout(wakeTimer);
    wakeTimer = 0;
    yielding = false;
    const resume = wakeUp;
    wakeUp = null;
    if (resume) resume();
  }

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
      return n;
    },
    Wait(deadline, resume) {
      wakeUp = resume;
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
      Blink();
      for (let r = 0; r < rows.length; ++r) {
        let text = '';
        for (let c = r * 80; c < r * 80 + 80; ++c) text += glyphs[cells[c]];
        if (text !== shownRows[r]) {
          rows[r].textContent = text;
          shownRows[r] = text;
        }
      }
      screen.style.setProperty('--row', row);
      screen.style.setProperty('--col', col);
      cursor.classList.toggle('off', !cursorOn);
      if (bells !== shownBells) {
        shownBells = bells;
        screen.classList.remove('bell');
        void screen.offsetWidth;  // starts the flash again
        screen.classList.add('bell');
      }
    },
    Text(kind, bytes) {
      const text = new TextDecoder().decode(bytes);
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
      if (saveUrl) URL.revokeObjectURL(saveUrl);
      saveUrl = URL.createObjectURL(new Blob(transcript, {type: 'text/plain;charset=utf-8'}));
      save.href = saveUrl;
      end.hidden = false;
      again.focus();
    },
  };

  // The cursor blinks again from the start (see page.css).
  function Blink() {
    for (const a of cursor.getAnimations()) {
      a.currentTime = 0;
      a.play();
    }
  }

  function Announce(text) {
    for (const line of text.split('\n')) {
      if (line.trim() === '') continue;
      const p = document.createElement('p');
      p.textContent = line.trim();
      said.append(p);
    }
    while (said.childElementCount > saidLimit) said.firstElementChild.remove();
  }

  // --- Keys ---

  function Selected() {
    const s = document.getSelection();
    return s !== null && !s.isCollapsed && s.toString() !== '';
  }

  // The bytes for a key press, or null when the key is the browser's.
  function KeyBytes(e) {
    if (e.isComposing || e.metaKey) return null;
    const key = e.key;
    const character = [...key].length === 1;
    if (character && e.getModifierState('AltGraph')) return key;
    if (e.ctrlKey && !e.altKey) {
      if (!/^[a-z]$/i.test(key)) return null;
      const letter = key.toLowerCase();
      if (letter === 'v') return null;                 // the browser's paste
      if (letter === 'c' && Selected()) return null;  // the browser's copy
      return String.fromCharCode(letter.charCodeAt(0) & 0x1f);
    }
    if (e.ctrlKey || e.altKey) return null;
    if (Object.hasOwn(namedKeys, key)) return namedKeys[key];
    return character ? key : null;
  }

  document.addEventListener('keydown', (e) => {
    if (!listening || Panel()?.OwnsKey(e)) return;
    const bytes = KeyBytes(e);
    if (bytes === null) return;
    e.preventDefault();
    if (document.activeElement === document.body) keys.focus({preventScroll: true});
    Send(bytes);
  });

  document.addEventListener('paste', (e) => {
    if (!listening) return;
    e.preventDefault();
    Send(e.clipboardData.getData('text/plain'));
  });

  // The hidden text area holds one blank, selected: a selection has no caret
  // to blink (a caret's timer wakes the page twice a second), and a phone's
  // keyboard always has something to delete, so that it sends Backspace.
  function Arm() {
    if (keys.value !== ' ') keys.value = ' ';
    keys.setSelectionRange(0, 1);
  }
  keys.addEventListener('focus', Arm);

  // What reaches the hidden text area without a key press of its own: a
  // phone's on-screen keyboard, an input method, dictation.
  keys.addEventListener('beforeinput', (e) => {
    switch (e.inputType) {
      case 'insertText':
      case 'insertReplacementText':
        Send(e.data || '');
        break;
      case 'insertLineBreak':
      case 'insertParagraph':
        Send('\r');
        break;
      case 'deleteContentBackward':
        Send('\x7f');
        break;
      case 'insertCompositionText':
        return;  // typed as it goes, from the input events
      default:
        break;
    }
    e.preventDefault();
  });

  // An input method's composition is typed as it changes: the part that
  // differs from what was typed so far is erased and typed anew.
  function Compose(text) {
    let same = 0;
    while (same < text.length && same < composed.length && text[same] === composed[same]) ++same;
    Send('\x7f'.repeat([...composed.slice(same)].length) + text.slice(same));
    composed = text;
  }
  keys.addEventListener('input', (e) => {
    if (e.isComposing) Compose(e.data || '');
    else Arm();
  });
  keys.addEventListener('compositionend', (e) => {
    Compose(e.data || '');
    composed = '';
    Arm();
  });

  // A tap on the page gives the text area the focus, which opens a phone's
  // keyboard. A mouse click leaves the focus alone, so that text can be
  // selected on the screen and copied; keys reach the program either way, and
  // the first one typed gives the text area the focus (see keydown).
  let pointer = 'mouse';
  document.addEventListener('pointerdown', (e) => {
    pointer = e.pointerType;
  });
  document.addEventListener('click', (e) => {
    if (!listening || pointer === 'mouse' || Selected() || e.target.closest('#end, #behind, a, button')) return;
    keys.focus({preventScroll: true});
  });

  // --- Consultations ---

  const program = fetch('vorna.wasm')
    .then((r) => {
      if (!r.ok) throw new Error(`vorna.wasm: ${r.status} ${r.statusText}`);
      return r.arrayBuffer();
    })
    .then((bytes) => WebAssembly.compile(bytes));

  function Begin() {
    // A consultation still waiting is left where it is, never to be woken.
    if (wakeTimer) clearTimeout(wakeTimer);
    wakeTimer = 0;
    wakeUp = null;
    yielding = false;
    waiting = [];
    waitingOffset = 0;
    shownRows = [];
    shownBells = 0;
    transcript = [];
    composed = '';
    Arm();
    said.replaceChildren();
    Panel()?.Begin();
    end.hidden = true;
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
