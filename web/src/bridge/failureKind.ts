import { errorText } from './errorText';

// Why a command failed, in the few kinds a person can act on, and the system's or the service's own
// words as the detail.
export type FailureKind =
  | 'offline'
  | 'timeout'
  | 'serviceFault'
  | 'refused'
  | 'tooManyTries'
  | 'folderNotWritable'
  | 'dataFolderNotWritable'
  | 'unknown';

export type ClassifiedFailure = { kind: FailureKind; detail: string };

// The kinds the process puts ahead of an error text, as "[kind] text", where the page could not
// tell them from the text (the system's words follow the desktop's language).
const TAGGED: Record<string, FailureKind> = {
  'folder-not-writable': 'folderNotWritable',
  'data-folder-not-writable': 'dataFolderNotWritable',
};

const TIMEOUT_WORDS = /\b(time(d)?[ -]?out|timeout)\b/i;

export function classifyFailure(failure: unknown): ClassifiedFailure {
  const text = failure === null || failure === undefined ? '' : String(failure);
  const tagged = /^\[([a-z-]+)\] ([\s\S]*)$/.exec(text);
  if (tagged && TAGGED[tagged[1]]) return { kind: TAGGED[tagged[1]], detail: tagged[2] };
  if (text.startsWith('network error')) return { kind: TIMEOUT_WORDS.test(text) ? 'timeout' : 'offline', detail: '' };
  const detail = errorText(text, '');
  const status = /\bbackend returned (\d{3})\b/.exec(text)?.[1];
  if (status === '504' || (status?.startsWith('5') && TIMEOUT_WORDS.test(detail))) return { kind: 'timeout', detail };
  if (status?.startsWith('5')) return { kind: 'serviceFault', detail };
  if (status === '429') return { kind: 'tooManyTries', detail };
  if (status?.startsWith('4')) return { kind: 'refused', detail };
  return { kind: 'unknown', detail };
}
