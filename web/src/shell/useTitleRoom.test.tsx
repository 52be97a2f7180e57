import { act, useRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type Mounted, mountRoot, unmountRoot } from '../testing/mount';
import { useTitleRoom } from './useTitleRoom';

// A title bar 1000 px wide: the window buttons at 0–80 and 940–1000, the running task (when it
// shows) at 560–760. Each item's box is its data-box "left width".
function Bar({ task }: { task: boolean }) {
  const bar = useRef<HTMLElement>(null);
  const title = useRef<HTMLDivElement>(null);
  useTitleRoom(bar, title);
  return (
    <header ref={bar} data-box="0 1000">
      <div data-box="0 80" />
      <div ref={title} data-box="300 400">
        VemtoTracking — Dashboard
      </div>
      {task ? <span data-box="560 200" /> : null}
      <div data-box="940 60" />
    </header>
  );
}

let m: Mounted;
let observed: Set<Element>;
let report: () => void;
const measured = vi.fn();

beforeEach(async () => {
  observed = new Set();
  vi.stubGlobal(
    'ResizeObserver',
    class {
      constructor(callback: () => void) {
        report = () => act(callback);
      }
      observe(el: Element) {
        observed.add(el);
      }
      disconnect() {
        observed.clear();
      }
    },
  );
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    measured();
    const [left, width] = (this.getAttribute('data-box') ?? '0 0').split(' ').map(Number);
    return { left, width, right: left + width, top: 0, bottom: 30, height: 30, x: left, y: 0, toJSON: () => ({}) };
  });
  m = await mountRoot();
});

afterEach(() => {
  unmountRoot(m);
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  measured.mockClear();
});

const room = () => m.host.querySelector('header')!.style.getPropertyValue('--title-room');

describe('useTitleRoom', () => {
  it('lays nothing out as the bar is committed; fits the title when the laid-out sizes are reported', async () => {
    await act(async () => m.root.render(<Bar task={false} />));
    expect(measured).not.toHaveBeenCalled();
    const header = m.host.querySelector('header')!;
    const [start, , end] = header.children;
    expect(observed).toEqual(new Set([header, start, end]));

    report();
    // The nearest item to the centre (500) is the left buttons' end at 80: 420 px, less the gap.
    expect(room()).toBe('816px');
  });

  it('observes an item that comes, and fits the title again at the next report', async () => {
    await act(async () => m.root.render(<Bar task={false} />));
    report();
    await act(async () => m.root.render(<Bar task />));
    const task = m.host.querySelector('span')!;
    expect(observed.has(task)).toBe(true);

    report();
    expect(room()).toBe('96px');
  });
});
