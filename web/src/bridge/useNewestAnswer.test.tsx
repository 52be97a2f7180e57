import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useNewestAnswer, type NewestAnswer } from './useNewestAnswer';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLElement;
let root: Root;
let newest: NewestAnswer;

function Probe() {
  newest = useNewestAnswer();
  return null;
}

beforeEach(async () => {
  host = document.body.appendChild(document.createElement('div'));
  root = createRoot(host);
  await act(async () => root.render(<Probe />));
});

afterEach(() => host.remove());

describe('useNewestAnswer', () => {
  it('counts only the newest request, or its continuation', () => {
    const first = newest.next();
    const second = newest.next();
    expect([first.isNewest(), second.isNewest(), newest.current().isNewest()]).toEqual([false, true, true]);
    newest.drop();
    expect(second.isNewest()).toBe(false);
  });

  it('lets a poll take answers that overtake older ones, never an older one after a newer', () => {
    const [a, b, c] = [newest.next(), newest.next(), newest.next()];
    expect(a.take()).toBe(true); // the newer ones are still out
    expect(c.take()).toBe(true);
    expect(b.take()).toBe(false);
    const d = newest.next();
    newest.drop();
    expect(d.take()).toBe(false);
  });

  it('counts nothing after unmount, not even a request made afterwards', () => {
    const out = newest.next();
    act(() => root.unmount());
    const late = newest.next();
    expect([out.isNewest(), out.take(), late.isNewest(), late.take()]).toEqual([false, false, false, false]);
  });
});
