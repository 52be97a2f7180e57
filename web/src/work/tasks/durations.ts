import { parseDecimal, timesRounded } from '../decimal';
import { isolateText } from '../../format/isolate';

const MAX_S = 86_400;

const wholeMinutes = (seconds: number) => Math.floor((seconds + 30) / 60);

// 5,400 reads "1h 30m", 7,200 "2h", 0 "0m".
export function formatDuration(seconds: number): string {
  const m = wholeMinutes(seconds);
  const h = Math.floor(m / 60);
  const rest = m % 60;
  if (h && rest) return `${h}h ${rest}m`;
  if (h) return `${h}h`;
  return `${rest}m`;
}

// The prefill of the duration field: 5,400 reads "1:30".
export function durationInputText(seconds: number): string {
  const m = wholeMinutes(seconds);
  return `${Math.floor(m / 60)}:${String(m % 60).padStart(2, '0')}`;
}

// "1:30", "1.5h 30m", "90m" or bare hours ("1.5") to seconds; null outside 1 s .. 24 h.
export function parseDuration(input: string): number | null {
  const text = input.trim().toLowerCase().replace(',', '.');
  const seconds = durationSeconds(text);
  if (seconds === null || seconds < 1n || seconds > BigInt(MAX_S)) return null;
  return Number(seconds);
}

function durationSeconds(text: string): bigint | null {
  const clock = /^(\d+):([0-5]?\d)$/.exec(text);
  if (clock) return BigInt(clock[1]) * 3600n + BigInt(clock[2]) * 60n;
  const units = /^(?:(\d+(?:\.\d+)?)\s*h)?\s*(?:(\d+)\s*m)?$/.exec(text);
  if (units && (units[1] !== undefined || units[2] !== undefined)) {
    const hours = units[1] !== undefined ? timesRounded(parseDecimal(units[1])!, 3600n) : 0n;
    return hours + (units[2] !== undefined ? BigInt(units[2]) * 60n : 0n);
  }
  const bare = parseDecimal(text);
  return bare ? timesRounded(bare, 3600n) : null;
}

export type Labelled = { title: string; project_name?: string | null };

// "Project · Title", the project left out when empty.
export function taskLabel(task: Labelled): string {
  return [task.project_name, task.title]
    .filter((part) => part)
    .map((part) => isolateText(part!))
    .join(' · ');
}
