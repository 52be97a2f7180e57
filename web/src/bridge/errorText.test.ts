import { describe, expect, it } from 'vitest';
import { errorText } from './errorText';

const offline = "Can't reach the server. Check your connection and try again.";

describe('errorText', () => {
  it.each([
    ['rejected: backend returned 409 Conflict: {"error":"task is closed"}', '', 'task is closed'],
    ['backend returned 400 Bad Request: {"code":"x"}', '', 'backend returned 400 Bad Request: {"code":"x"}'],
    ['network error: connection refused', offline, offline],
    ['network error: connection refused', '', ''],
    ['backend returned 500: {"error":"x"}\n', '', 'backend returned 500: {"error":"x"}\n'],
    ['backend returned 500: {"error":"x"} ', '', 'backend returned 500: {"error":"x"} '],
    ['backend returned 500: {\n"error":"x"}', '', 'backend returned 500: {\n"error":"x"}'],
    ['backend returned 500: {not json}', 'fb', 'backend returned 500: {not json}'],
    [null, 'fb', 'fb'],
    [undefined, 'fb', 'fb'],
    ['', 'fb', 'fb'],
  ])('%j with fallback %j', (failure, fallback, expected) => {
    expect(errorText(failure, fallback)).toBe(expected);
  });
});
