import { currentLanguage } from '../i18n';

// Cents in a currency, in the conventions of the interface language; a code the formatter
// refuses gives the amount with two decimals and the code (1,250 in XX reads "12.50 XX").
export function formatMoney(cents: number, currency: string): string {
  try {
    return new Intl.NumberFormat(currentLanguage() || 'en', { style: 'currency', currency }).format(cents / 100);
  } catch {
    const whole = Math.round(Math.abs(cents));
    const sign = cents < 0 && whole > 0 ? '-' : '';
    return `${sign}${Math.floor(whole / 100)}.${String(whole % 100).padStart(2, '0')} ${currency}`;
  }
}
