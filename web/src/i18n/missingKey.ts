import type { TOptions } from 'i18next';

// i18next calls this when a lookup found its key in no language (English included). A lookup
// that brings its own default text (the capability rows) is expected to miss and stays quiet.
export function reportMissingKey(
  languages: readonly string[],
  namespace: string,
  key: string,
  _fallback: string,
  _updateMissing: boolean,
  options: TOptions,
): void {
  if (options.defaultValue !== undefined) return;
  console.error(`Missing text "${namespace}:${key}" for ${languages.join(', ')}`);
}
