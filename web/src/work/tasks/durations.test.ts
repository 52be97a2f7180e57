import { describe, expect, it } from 'vitest';
import { durationInputText, formatDuration, parseDuration, taskLabel } from './durations';

describe('parseDuration', () => {
  it.each([
    ['1:30', 5400],
    ['1.5', 5400],
    ['1,5', 5400],
    ['90m', 5400],
    ['1h 30m', 5400],
    ['1h30m', 5400],
    ['  1H30M ', 5400],
    ['1.5h', 5400],
    ['1:5', 3900],
    ['24:00', 86400],
    ['24', 86400],
    ['1440m', 86400],
    ['0.001', 4],
    ['0.0001', null], // 0.36 s rounds to 0
    ['0.000138888', null], // 0.4999968 s stays below the half
    ['0.000138889', 1], // 0.5000004 s rounds up
    ['0.0125', 45],
    ['1.0005', 3602], // 3601.8 exactly; float products of such texts drift
    ['2.675', 9630],
    ['0.00013888888888888889', 1],
  ])('%j gives %j', (text, expected) => {
    expect(parseDuration(text)).toBe(expected);
  });

  it.each(['24:01', '1441m', '25', '90', '0', '0:00', '1:60', '1h30', '.5', '', 'h', 'm', '1.h', '1:30m', '-1', '1e2', 'abc'])(
    '%j gives no value',
    (text) => {
      expect(parseDuration(text)).toBeNull();
    },
  );
});

describe('formatDuration and durationInputText', () => {
  it.each([
    [0, '0m', '0:00'],
    [29, '0m', '0:00'],
    [30, '1m', '0:01'],
    [60, '1m', '0:01'],
    [3599, '1h', '1:00'],
    [3600, '1h', '1:00'],
    [5400, '1h 30m', '1:30'],
    [7170, '2h', '2:00'],
    [86400, '24h', '24:00'],
  ])('%i s reads %s and %s', (seconds, shown, input) => {
    expect(formatDuration(seconds)).toBe(shown);
    expect(durationInputText(seconds)).toBe(input);
  });

  it('gives back a text parseDuration accepts for every entry of at least 30 s', () => {
    for (let s = 30; s <= 86400; s += 97) expect(parseDuration(durationInputText(s))).not.toBeNull();
  });
});

describe('taskLabel', () => {
  it.each([
    [{ title: 'Homepage', project_name: 'Web' }, 'Web · Homepage'],
    [{ title: 'Homepage', project_name: '' }, 'Homepage'],
    [{ title: 'Homepage', project_name: null }, 'Homepage'],
  ])('%o reads %s', (task, expected) => expect(taskLabel(task)).toBe(expected));
});
