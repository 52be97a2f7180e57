import { describe, expect, it } from 'vitest';
import { movedIndex } from './listboxKeys';

describe('movedIndex', () => {
  // Four options, the second (1) disabled.
  const skips = (i: number) => i === 1;
  it.each([
    ['ArrowDown', 0, 2],
    ['ArrowUp', 2, 0],
    ['ArrowDown', 3, 3],
    ['ArrowUp', 0, 0],
    ['Home', 3, 0],
    ['End', 0, 3],
    ['Enter', 2, null],
  ] as const)('%s from %i lands on %s, passing over the disabled option', (key, from, to) => {
    expect(movedIndex(key, from, 4, skips)).toBe(to);
  });

  it('stays put when every other option is disabled, and has nowhere to go in an empty list', () => {
    expect(movedIndex('ArrowDown', 0, 3, (i) => i > 0)).toBe(0);
    expect(movedIndex('End', 0, 3, (i) => i > 0)).toBe(0);
    expect(movedIndex('ArrowDown', 0, 0)).toBeNull();
  });
});
