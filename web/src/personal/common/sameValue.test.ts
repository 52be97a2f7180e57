import { describe, expect, it } from 'vitest';
import { sameValue } from './sameValue';

describe('sameValue', () => {
  it.each([
    ['equal records in another key order', { a: 1, b: [1, { c: 'x' }] }, { b: [1, { c: 'x' }], a: 1 }, true],
    ['a nested value differs', { a: [{ b: 1 }] }, { a: [{ b: 2 }] }, false],
    ['a key more', { a: 1 }, { a: 1, b: undefined }, false],
    ['other keys, same count', { a: undefined }, { b: undefined }, false],
    ['array against record', [1], { 0: 1 }, false],
    ['lists of other length', [1, 2], [1], false],
    ['null against a record', null, {}, false],
    ['0 against "0"', 0, '0', false],
  ])('%s', (_name, a, b, same) => {
    expect(sameValue(a, b)).toBe(same);
    expect(sameValue(b, a)).toBe(same);
  });
});
