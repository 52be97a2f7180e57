import { useTranslation } from 'react-i18next';
import { SegmentedControl } from '../components/SegmentedControl';

const OPTIONS = ['Light', 'Dark', 'System'] as const;

// Marks the option equal to the held theme in any letter case; a choice is saved as written.
export function ThemeControl({ theme, onChange }: { theme: string; onChange: (theme: string) => void }) {
  const { t } = useTranslation();
  const value = OPTIONS.find((o) => o.toLowerCase() === theme.toLowerCase());
  const labels = { Light: t('theme.light'), Dark: t('theme.dark'), System: t('theme.system') };
  return <SegmentedControl options={OPTIONS} value={value} onChange={onChange} labels={labels} />;
}
