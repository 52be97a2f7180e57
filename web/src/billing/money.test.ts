import { describe, expect, it } from 'vitest';
import { centsToText, parseMoneyCents } from './money';

describe('parseMoneyCents', () => {
  it.each([
    ['45', 4500],
    ['45.50', 4550],
    ['45,5', 4550],
    ['1 200', 120000],
    [' 1\u00a0200,5 ', 120050],
    ['0.285', 29],
    ['1.005', 101],
    ['1.015', 102],
    ['0.125', 13],
    ['0.124999', 12],
    ['8.345', 835],
    ['.5', 50],
    ['5.', 500],
    ['0', 0],
    ['007.10', 710],
    ['90071992547409.91', 9007199254740991],
    ['+5', 500],
    ['1e3', 100000],
    ['1.5E-2', 2],
    ['1.4e-2', 1],
    ['5e-9', 0],
    ['0x10', 1600],
    ['-0', 0],
    ['0e400', 0],
    ['1e-99999999999', 0],
    ['9007199254740991e-2', 9007199254740991],
  ])('reads %j as %d cents', (text, cents) => {
    expect(parseMoneyCents(text)).toBe(cents);
  });

  it.each([
    [''],
    ['   '],
    ['.'],
    ['abc'],
    ['-5'],
    ['-0.01'],
    ['+-5'],
    ['1e'],
    ['e3'],
    ['.e1'],
    ['-0x10'],
    ['0x'],
    ['Infinity'],
    ['NaN'],
    ['1e400'],
    ['0x20000000000000'],
    ['1,200,50'],
    ['1.2.3'],
    ['12abc'],
    ['90071992547409.92'],
    ['99999999999999999999'],
  ])('refuses %j', (text) => {
    expect(parseMoneyCents(text)).toBeNull();
  });
});

describe('centsToText', () => {
  it.each([
    [4550, '45.5'],
    [4500, '45'],
    [5, '0.05'],
    [0, '0'],
    [100, '1'],
    [101, '1.01'],
    [120000, '1200'],
    [-250, '-2.5'],
    [9007199254740991, '90071992547409.91'],
    [1e21, '10000000000000000000'],
    [0.5, '0.005'],
    [null, ''],
    [undefined, ''],
    [Number.NaN, ''],
  ])('writes %s cents as %j', (cents, text) => {
    expect(centsToText(cents)).toBe(text);
  });

  it('round-trips what it writes', () => {
    for (const cents of [1, 29, 101, 4550, 123456789, 9007199254740991]) {
      expect(parseMoneyCents(centsToText(cents))).toBe(cents);
    }
  });
});
