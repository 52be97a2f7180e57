import { describe, expect, it } from 'vitest';
import { OVERSCAN, rowSlots, visibleRows } from './rowWindow';

describe('visibleRows', () => {
  it.each([
    // count, row height, band top, band bottom, focused → ranges
    ['the top of the list', 1000, 50, 0, 500, null, [[0, 10 + OVERSCAN]]],
    ['the middle, with a margin on both sides', 1000, 50, 5000, 5500, null, [[100 - OVERSCAN, 110 + OVERSCAN]]],
    ['the end, never past the last row', 1000, 50, 49_900, 50_400, null, [[998 - OVERSCAN, 1000]]],
    ['nothing for a band above the list', 1000, 50, -800, -300, null, []],
    ['a focused row far above the band apart', 1000, 50, 5000, 5500, 3, [[2, 5], [100 - OVERSCAN, 110 + OVERSCAN]]],
    ['a focused row just below the band joined to it', 1000, 50, 0, 500, 10 + OVERSCAN, [[0, 12 + OVERSCAN]]],
    ['a focused last row', 1000, 50, 0, 500, 999, [[0, 10 + OVERSCAN], [998, 1000]]],
    ['rows not measured yet', 1000, 0, 0, 30, null, [[0, 30 + OVERSCAN]]],
  ])('draws %s', (_, count, height, top, bottom, focused, ranges) => {
    const expected = (ranges as number[][]).map(([start, end]) => ({ start, end }));
    expect(visibleRows(count, height, top, bottom, focused)).toEqual(expected);
  });
});

describe('rowSlots', () => {
  it('leaves out the rows before, between and after the ranges as gaps of their height', () => {
    const slots = rowSlots([{ start: 2, end: 4 }, { start: 7, end: 8 }], 10, 50);
    expect(slots).toEqual([
      { gap: 100, key: 'gap-0' },
      { row: 2 },
      { row: 3 },
      { gap: 150, key: 'gap-4' },
      { row: 7 },
      { gap: 100, key: 'gap-8' },
    ]);
    expect(rowSlots([{ start: 0, end: 3 }], 3, 50)).toEqual([{ row: 0 }, { row: 1 }, { row: 2 }]);
  });
});
