// Our GNOME Shell extension's judgement of a window's picture, with the shell stood in for: a
// picture is painted only once the window's program drew it at the window's size and the shell
// shows it as it is. The headless GNOME Shell tests shoot real windows; this one sets each moment.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import vm from 'node:vm';

const folder = new URL('../../../data/gnome-shell-extension/', import.meta.url);

class Emitter {
  constructor() {
    this.handlers = new Map();
    this.nextId = 1;
  }
  connect(signal, handler) {
    this.handlers.set(this.nextId, [signal, handler]);
    return this.nextId++;
  }
  disconnect(id) {
    this.handlers.delete(id);
  }
  emit(signal, ...args) {
    for (const [name, handler] of [...this.handlers.values()]) if (name === signal) handler(this, ...args);
  }
}

// A window and its actor: `surface` is what its program drew last, `buffer` where Mutter puts it,
// the actor (what is painted) the buffer's size unless a case says otherwise.
function makeWindow({ x11 = false, surface = [500, 375], buffer = [500, 375] } = {}) {
  const actor = Object.assign(new Emitter(), {
    surface,
    width: buffer[0],
    height: buffer[1],
    opacity: 255,
    scale_x: 1,
    scale_y: 1,
    translation_x: 0,
    translation_y: 0,
    get_texture: () => ({ get_preferred_size: () => [true, ...actor.surface] }),
    get_paint_opacity: () => actor.opacity,
  });
  const window = Object.assign(new Emitter(), {
    buffer,
    get_compositor_private: () => actor,
    get_client_type: () => (x11 ? 1 : 0),
    get_buffer_rect: () => ({ x: 0, y: 0, width: window.buffer[0], height: window.buffer[1] }),
  });
  actor.meta_window = window;
  return { window, actor };
}

function loadExtension(existing = []) {
  const clock = { ms: 1000 };
  const display = new Emitter();
  const context = vm.createContext({
    Meta: { WindowClientType: { WAYLAND: 0, X11: 1 } },
    GLib: { get_monotonic_time: () => clock.ms * 1000 },
    global: { display, get_window_actors: () => existing.map(({ actor }) => actor) },
  });
  const source = readFileSync(new URL('window_frames.js', folder), 'utf8');
  const parts = vm.runInContext(`${source}\n({WindowFrames, FIRST_FRAME, NEW_SIZE})`, context);
  const opened = options => {
    const made = makeWindow(options);
    display.emit('window-created', made.window);
    return made;
  };
  return { ...parts, clock, opened };
}

test('a picture is painted only at the size the window is placed at', () => {
  const { WindowFrames, NEW_SIZE } = loadExtension();
  const frames = new WindowFrames();
  const cases = [
    { name: 'drawn at its size', surface: [500, 375], actor: [500, 375], buffer: [500, 375], drawn: true },
    { name: 'grown, not drawn yet', surface: [500, 375], actor: [1280, 688], buffer: [1280, 688], drawn: false },
    { name: 'shrunk, the old picture in it', surface: [1280, 688], actor: [500, 375], buffer: [500, 375], drawn: false },
    { name: 'drawn, the actor not placed yet', surface: [1280, 688], actor: [500, 375], buffer: [1280, 688], drawn: false },
    { name: 'a pixel of rounding', surface: [533, 409], actor: [532, 409], buffer: [532, 410], drawn: true },
  ];
  for (const { name, surface, actor, buffer, drawn } of cases) {
    const made = makeWindow({ surface, buffer });
    [made.actor.width, made.actor.height] = actor;
    assert.equal(frames.notDrawn(made.window), drawn ? null : NEW_SIZE, name);
  }
  frames.destroy();
});

test('a new window is painted once its program has drawn it and the shell has faded it in', () => {
  const { WindowFrames, FIRST_FRAME, clock, opened } = loadExtension();
  const frames = new WindowFrames();
  const { window, actor } = opened({ x11: false });
  assert.equal(frames.notDrawn(window), FIRST_FRAME, 'Wayland, before its first frame');
  actor.opacity = 0;
  actor.emit('first-frame');
  assert.match(frames.notDrawn(window), /fading/, 'the shell fades it in');
  actor.opacity = 255;
  assert.equal(frames.notDrawn(window), null);

  const x11 = opened({ x11: true });
  x11.actor.emit('first-frame');
  clock.ms += 999;
  assert.equal(frames.notDrawn(x11.window), FIRST_FRAME, 'X11: Mutter\'s first frame is no proof');
  clock.ms += 1;
  assert.equal(frames.notDrawn(x11.window), null, 'a second after it');
  frames.destroy();
});

test('a resized X11 window is painted a second after its last change of size', () => {
  const there = [makeWindow({ x11: true }), makeWindow({ x11: false })];
  const { WindowFrames, NEW_SIZE, clock } = loadExtension(there);
  const watching = new WindowFrames();
  const [x11, wayland] = there;
  assert.equal(watching.notDrawn(x11.window), null, 'windows there before are drawn');
  x11.window.emit('size-changed');
  wayland.window.emit('size-changed');
  assert.equal(watching.notDrawn(wayland.window), null, 'Wayland resizes with a drawn buffer');
  assert.equal(watching.notDrawn(x11.window), NEW_SIZE);
  clock.ms += 600;
  x11.window.emit('size-changed');
  clock.ms += 600;
  assert.equal(watching.notDrawn(x11.window), NEW_SIZE, 'counted from the last change');
  clock.ms += 400;
  assert.equal(watching.notDrawn(x11.window), null);
  x11.actor.scale_x = 0.4;
  assert.match(watching.notDrawn(x11.window), /resizing/, 'the shell\'s resize animation');
  watching.destroy();
});
