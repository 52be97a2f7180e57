import type { TFunction } from 'i18next';
import { errorText } from '../bridge/errorText';

// A screen's alert: the service's message, else the whole failure, else the offline text.
export function screenFailure(failure: unknown, t: TFunction<'tasks'>): string {
  return errorText(failure, '') || t('tasks:offline');
}

// A dialog's error: the same, with the offline text for a network failure.
export function dialogFailure(failure: unknown, t: TFunction<'tasks'>): string {
  return errorText(failure, t('tasks:offline'));
}
