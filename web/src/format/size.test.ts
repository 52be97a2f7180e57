import { describe, expect, it } from 'vitest';
import { formatSize } from './size';

const MB = 1024 * 1024;
const GB = 1024 * MB;
// The languages' own spaces (no-break, narrow no-break) read as plain ones here.
const said = (bytes: number, language: string, rounding?: 'nearest' | 'up') =>
  formatSize(bytes, language, rounding).replace(/\s/g, ' ');

describe('a size in the person\'s language, in the unit that fits', () => {
  it.each([
    // bytes, en, ru, fr, ja, uz
    [700 * MB, '700 MB', '700 МБ', '700 Mo', '700 MB', '700 MB'],
    [5 * GB, '5 GB', '5 ГБ', '5 Go', '5 GB', '5 GB'],
    [1.25 * MB, '1.3 MB', '1,3 МБ', '1,3 Mo', '1.3 MB', '1,3 MB'],
    [1536, '1.5 kB', '1,5 кБ', '1,5 ko', '1.5 KB', '1,5 kB'],
    [1023, '1,023 bytes', '1 023 байта', '1 023 octets', '1,023 バイト', '1 023 bayt'],
    [2048 * 1024 * GB, '2,048 TB', '2 048 ТБ', '2 048 To', '2,048 TB', '2 048 TB'],
  ])('%d bytes', (bytes, en, ru, fr, ja, uz) => {
    expect(['en', 'ru', 'fr', 'ja', 'uz'].map((code) => said(bytes, code))).toEqual([en, ru, fr, ja, uz]);
  });

  it.each([
    // A size just under the next unit moves up to it rather than reading "1024 KB".
    [MB - 1, 'nearest', '1 MB'],
    [GB - 1, 'up', '1 GB'],
    // A need is never said smaller than it is.
    [3 * MB + 1, 'up', '3.1 MB'],
    [3 * MB + 1, 'nearest', '3 MB'],
    [0.5, 'up', '1 byte'],
  ] as const)('%d bytes rounded %s read %s', (bytes, rounding, text) => {
    expect(said(bytes, 'en', rounding)).toBe(text);
  });
});
