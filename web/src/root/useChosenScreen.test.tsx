import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, expect, it } from 'vitest';
import type { NavId } from '../shell/nav';
import { useChosenScreen } from './useChosenScreen';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let current: [NavId | null, (id: NavId | null) => void];
function Probe() {
  current = useChosenScreen();
  return null;
}

async function mount() {
  await act(async () => createRoot(document.createElement('div')).render(<Probe />));
}

afterEach(() => window.history.replaceState(null, '', '/'));

it('opens on the screen the address names, and on the default for anything else', async () => {
  for (const [hash, expected] of [
    ['#Activity', 'Activity'],
    ['', null],
    ['#NoSuchScreen', null],
    ['#constructor', null],
  ] as const) {
    window.history.replaceState(null, '', `/${hash}`);
    await mount();
    expect(current[0]).toBe(expected);
  }
});

it('keeps the chosen screen in the address, and clears it with the choice', async () => {
  window.history.replaceState(null, '', '/?x=1');
  await mount();
  await act(async () => current[1]('Settings'));
  expect(current[0]).toBe('Settings');
  expect(window.location.hash).toBe('#Settings');
  await act(async () => current[1](null));
  expect(current[0]).toBeNull();
  expect(window.location.pathname + window.location.search + window.location.hash).toBe('/?x=1');
});
