import { useTranslation } from 'react-i18next';

// Whole minutes read as minutes, anything else as seconds.
export function intervalText(t: (key: string, options: { count: number }) => string, seconds: number): string {
  return seconds % 60 === 0 ? t('settings:minUnit', { count: seconds / 60 }) : t('settings:secUnit', { count: seconds });
}

// A read-only screenshot interval, as the settings screen and onboarding show it.
export function IntervalValue({ seconds }: { seconds: number | null | undefined }) {
  const { t } = useTranslation('settings');
  const text = typeof seconds === 'number' ? intervalText(t, seconds) : t('screenshotIntervalUnavailable');
  return <span className="vm-readonly">{text}</span>;
}
