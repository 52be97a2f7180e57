import { describe, expect, it } from 'vitest';
import { parseButtonLayout } from './windowLayout';

describe('parseButtonLayout', () => {
  it.each([
    ['appmenu:close', [], ['close']],
    ['close,minimize,maximize:', ['close', 'minimize', 'maximize'], []],
    [':minimize,maximize,close', [], ['minimize', 'maximize', 'close']],
    ['menu:minimize,maximize,close', [], ['minimize', 'maximize', 'close']],
    ['', [], []],
    [':', [], []],
    ['close,minimize', ['close', 'minimize'], []],
    ['icon, maximize ,spacer:close,close,minimize', ['maximize'], ['close', 'minimize']],
    ['close:close', ['close'], []],
    ['minimize:maximize:close', ['minimize'], []],
    ['CLOSE:help,unknown', [], []],
  ])('%j', (layout, start, end) => {
    expect(parseButtonLayout(layout)).toEqual({ start, end });
  });
});
