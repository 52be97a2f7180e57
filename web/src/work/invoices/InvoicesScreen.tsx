import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorText } from '../../bridge/errorText';
import { StatTile } from '../../components/StatTile';
import { CoinsIcon, PlusIcon, ReceiptIcon } from '../../components/icons';
import { firstOfMonth, localDay } from '../dates';
import type { TaskTimer } from '../timer/useTaskTimer';
import { InvoiceStatusPill } from './InvoiceStatusPill';
import { InvoiceView } from './InvoiceView';
import { type InvoiceSummary, invoicesApi, isOverdue, sumsByCurrency } from './invoicesApi';
import { formatMoney } from '../../format/money';
import { DEFAULT_CURRENCY } from './money';
import { MyDetailsDialog } from './MyDetailsDialog';
import { NewInvoiceDialog } from './NewInvoiceDialog';
import { UserText } from '../../components/UserText';
import { ActionsHeader } from '../../components/ActionsHeader';

type Dialog = 'none' | 'new' | 'details';

// Bill the workspace for logged time: the invoices so far, new drafts, my billing details.
// In the compact navigation the header already carries the title.
export default function InvoicesScreen({ tt, compact = false }: { tt: TaskTimer; compact?: boolean }) {
  const { t } = useTranslation('tasks');
  const [invoices, setInvoices] = useState<InvoiceSummary[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [dialog, setDialog] = useState<Dialog>('none');
  const [viewing, setViewing] = useState<string | null>(null);
  const mounted = useRef(true);
  const billing = tt.ctx?.billing ?? null;
  const currency = billing?.currency || DEFAULT_CURRENCY;
  const api = useMemo(() => invoicesApi(tt.businessId), [tt.businessId]);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const answer = await api.list();
      if (!mounted.current) return;
      setInvoices(Array.isArray(answer?.invoices) ? answer.invoices : []);
      setError(null);
    } catch (failure) {
      if (mounted.current) setError(errorText(failure, ''));
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, [api]);

  useEffect(() => {
    mounted.current = true;
    void load();
    return () => {
      mounted.current = false;
    };
  }, [load]);

  if (viewing) {
    return (
      <InvoiceView
        api={api}
        id={viewing}
        onBack={() => {
          setViewing(null);
          void load();
        }}
      />
    );
  }

  const today = localDay();
  const summary = (list: InvoiceSummary[]) => {
    const sums = sumsByCurrency(list);
    return sums.length ? sums.map(([code, cents]) => formatMoney(cents, code)).join(' · ') : formatMoney(0, currency);
  };
  const sent = invoices.filter((i) => i.status === 'sent');
  const monthStart = firstOfMonth();
  const paid = invoices.filter((i) => i.status === 'paid' && (i.paid_at ?? '').slice(0, 10) >= monthStart);
  const drafts = invoices.filter((i) => i.status === 'draft');
  const hasRate = typeof billing?.rate_cents === 'number';

  return (
    <div className="grid">
      <div className="vm-task-head">
        <div style={{ flex: 1 }}>
          {compact ? null : <h2 className="vm-adminboard__title">{t('invoice.title')}</h2>}
          <div className="muted">
            <UserText lines={1}>{billing?.business_name ?? ''}</UserText>
          </div>
        </div>
        <button
          type="button"
          className="vemto-btn vemto-btn--secondary"
          onClick={() => billing && setDialog('details')}
        >
          {t('invoice.myDetails')}
        </button>
        <button type="button" className="vemto-btn vemto-btn--primary" onClick={() => setDialog('new')}>
          <PlusIcon />
          {t('invoice.new')}
        </button>
      </div>
      {error !== null ? (
        <div className="auth-err" role="alert" style={{ whiteSpace: 'pre-line' }}>
          {error || t('offline')}
        </div>
      ) : null}
      {billing && !hasRate ? <div className="vm-task-notice">{t('invoice.noRate')}</div> : null}
      <div className="vm-statgrid">
        <StatTile
          focal
          icon={<CoinsIcon />}
          label={t('invoice.statRate')}
          value={hasRate ? formatMoney(billing!.rate_cents!, billing!.rate_currency || currency) : '—'}
          sub={t('invoice.perHour')}
        />
        <StatTile
          icon={<ReceiptIcon />}
          label={t('invoice.statWaiting')}
          value={summary(sent)}
          sub={t('invoice.countSub', { count: sent.length })}
        />
        <StatTile icon={<ReceiptIcon />} label={t('invoice.statPaid')} value={summary(paid)} sub={t('invoice.thisMonth')} />
        <StatTile icon={<ReceiptIcon />} label={t('invoice.statDrafts')} value={String(drafts.length)} sub={summary(drafts)} />
      </div>
      <div className="card">
        <h2 className="vm-panel__title">{t('invoice.mine')}</h2>
        {loading ? (
          <p className="muted">{t('loading')}</p>
        ) : invoices.length === 0 ? (
          <p className="muted">{t('invoice.empty')}</p>
        ) : (
          <table>
            <thead>
              <tr>
                <th>{t('invoice.col.number')}</th>
                <th>{t('invoice.col.period')}</th>
                <th>{t('invoice.col.due')}</th>
                <th style={{ textAlign: 'right' }}>{t('invoice.col.total')}</th>
                <th>{t('invoice.col.status')}</th>
                <ActionsHeader />
              </tr>
            </thead>
            <tbody>
              {invoices.map((i) => (
                <tr key={i.id} data-invoice={i.id}>
                  <td>
                    <UserText lines={1}>{i.number}</UserText>
                  </td>
                  <td className="num">
                    {i.period_from} → {i.period_to}
                  </td>
                  <td className="num">{i.due_date}</td>
                  <td className="num" style={{ textAlign: 'right' }}>
                    {formatMoney(i.total_cents, i.currency)}
                  </td>
                  <td>
                    <InvoiceStatusPill status={i.status} overdue={isOverdue(i, today)} />
                  </td>
                  <td>
                    <div className="vm-task-actions">
                      <button type="button" aria-label={t('rowAction.view', { what: i.number })} onClick={() => setViewing(i.id)}>
                        {t('invoice.view')}
                      </button>
                    </div>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </div>
      {dialog === 'new' ? (
        <NewInvoiceDialog
          api={api}
          defaultCurrency={currency}
          onClose={() => setDialog('none')}
          onCreated={(id) => {
            setDialog('none');
            void load();
            setViewing(id);
          }}
        />
      ) : null}
      {dialog === 'details' && billing ? (
        <MyDetailsDialog
          api={api}
          details={billing.my_details ?? null}
          onClose={() => setDialog('none')}
          onSaved={() => {
            setDialog('none');
            void tt.reload();
          }}
        />
      ) : null}
    </div>
  );
}
