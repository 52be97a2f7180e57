import { describe, expect, it } from 'vitest';
import { OVERSCAN, visibleRows } from './rowWindow';

describe('visibleRows', () => {
  it.each([
    // count, row height, band top, band bottom, focused → start, end
    ['the top of the list', 1000, 50, 0, 500, null, 0, 10 + OVERSCAN],
    ['the middle, with a margin on both sides', 1000, 50, 5000, 5500, null, 100 - OVERSCAN, 110 + OVERSCAN],
    ['the end, never past the last row', 1000, 50, 49_900, 50_400, null, 998 - OVERSCAN, 1000],
    ['a band above the list', 1000, 50, -800, -300, null, 0, 0],
    ['a focused row far above the band, with its neighbour', 1000, 50, 5000, 5500, 3, 2, 110 + OVERSCAN],
    ['a focused row below the band, with its neighbour', 1000, 50, 0, 500, 40, 0, 42],
    ['a focused last row', 1000, 50, 0, 500, 999, 0, 1000],
    ['rows not measured yet', 1000, 0, 0, 30, null, 0, 30 + OVERSCAN],
  ])('draws %s', (_, count, height, top, bottom, focused, start, end) => {
    expect(visibleRows(count, height, top, bottom, focused)).toEqual({ start, end });
  });
});
