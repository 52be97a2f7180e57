import { useTranslation } from 'react-i18next';

export function InvoiceStatusPill({ status, overdue }: { status: string; overdue: boolean }) {
  const { t } = useTranslation('tasks');
  if (overdue) return <span className="pill pill-danger">{t('invoice.status.overdue')}</span>;
  return (
    <span className={status === 'paid' ? 'pill pill-success' : 'pill'}>{t(`invoice.status.${status}`, { defaultValue: status })}</span>
  );
}
