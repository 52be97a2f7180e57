import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorText } from '../../bridge/errorText';
import { type ShownFailure, failureMessage } from '../../bridge/failureMessage';
import { useConfirm } from '../../components/confirm/useConfirm';
import { FailureNotice } from '../../components/FailureNotice';
import { announce } from '../../components/LiveRegion';
import { localDay } from '../dates';
import { InvoiceStatusPill } from './InvoiceStatusPill';
import { type BillTo, type InvoiceDocument, type InvoicesApi, isOverdue } from './invoicesApi';
import { formatMoney } from '../../format/money';
import { formatCount } from '../../format/display';
import { useLanguage } from '../../i18n/useLanguage';
import { DEFAULT_CURRENCY, formatInvoiceHours } from './money';
import { UserText } from '../../components/UserText';
import { ArrowLeftIcon } from '../../components/icons';

// One invoice as printed, with Send and Delete while it is a draft.
export function InvoiceView({ api, id, onBack }: { api: InvoicesApi; id: string; onBack: () => void }) {
  const { t } = useTranslation('tasks');
  const language = useLanguage();
  const [doc, setDoc] = useState<{ invoice: InvoiceDocument; to: BillTo } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [actionFailure, setActionFailure] = useState<ShownFailure | null>(null);
  const [busy, setBusy] = useState(false);
  const [confirmation, confirm] = useConfirm();
  const shown = useRef(id);
  shown.current = id;

  const load = useCallback(async () => {
    try {
      const answer = await api.get(id);
      if (shown.current !== id) return;
      setDoc({ invoice: answer.invoice, to: answer.to ?? {} });
      setError(null);
    } catch (failure) {
      if (shown.current === id) setError(errorText(failure, ''));
    }
  }, [api, id]);

  useEffect(() => {
    void load();
    return () => {
      shown.current = '';
    };
  }, [load]);

  const invoice = doc?.invoice;
  const currency = invoice?.currency || DEFAULT_CURRENCY;
  const money = (cents: number) => formatMoney(cents, currency);
  const submit = async () => {
    const confirmed = await confirm({
      title: t('common:confirm.submitInvoice.title'),
      sentence: t('common:confirm.submitInvoice.sentence'),
      action: t('common:confirm.submitInvoice.action'),
      tone: 'primary',
    });
    if (!confirmed) return;
    setBusy(true);
    setActionFailure(null);
    try {
      await api.submit(id);
      announce(t('common:announce.invoiceSubmitted'));
      await load();
    } catch (failure) {
      setActionFailure(failureMessage(t, 'invoiceSubmit', failure));
    } finally {
      setBusy(false);
    }
  };
  const remove = async () => {
    const confirmed = await confirm({
      title: t('common:confirm.deleteDraft.title'),
      sentence: t('common:confirm.deleteDraft.sentence'),
      action: t('common:confirm.deleteDraft.action'),
    });
    if (!confirmed) return;
    setActionFailure(null);
    try {
      await api.remove(id);
      announce(t('common:announce.draftDeleted'));
      onBack();
    } catch (failure) {
      setActionFailure(failureMessage(t, 'invoiceDelete', failure));
    }
  };
  const lines = (values: (string | undefined)[]) => values.filter((v) => v).join('\n');

  return (
    <div className="grid">
      <div className="vm-task-head">
        <button type="button" className="vemto-btn vemto-btn--ghost" onClick={onBack}>
          <ArrowLeftIcon width={16} height={16} /> {t('invoice.back')}
        </button>
        <div style={{ flex: 1 }}>
          <h2 className="vm-adminboard__title">{invoice?.number ? <UserText lines={1}>{invoice.number}</UserText> : '—'}</h2>
          {invoice ? (
            <div className="muted num">
              {invoice.period_from} → {invoice.period_to} ·{' '}
              <InvoiceStatusPill status={invoice.status} overdue={isOverdue(invoice, localDay())} />
            </div>
          ) : null}
        </div>
        {invoice?.status === 'draft' ? (
          <>
            <button type="button" className="vemto-btn vemto-btn--ghost" onClick={() => void remove()}>
              {t('delete')}
            </button>
            <button type="button" className="vemto-btn vemto-btn--primary" disabled={busy} onClick={() => void submit()}>
              {t('invoice.submit')}
            </button>
          </>
        ) : null}
      </div>
      {error !== null ? (
        <div className="auth-err" role="alert" style={{ whiteSpace: 'pre-line' }}>
          {error || t('offline')}
        </div>
      ) : null}
      {actionFailure ? <FailureNotice failure={actionFailure} /> : null}
      {invoice?.status === 'draft' ? <div className="vm-task-notice">{t('invoice.draftNote')}</div> : null}
      {invoice?.status === 'void' ? <div className="vm-task-notice">{t('invoice.voidNote')}</div> : null}
      {invoice && doc ? (
        <div className="card vm-invoice">
          <div className="vm-invoice__head">
            <div>
              <div className="muted">{t('invoice.doc.from')}</div>
              <div className="vm-invoice__addr">
                <UserText>{lines([invoice.user_name, invoice.user_login, invoice.user_details])}</UserText>
              </div>
            </div>
            <div>
              <div className="muted">{t('invoice.doc.billTo')}</div>
              <div className="vm-invoice__addr">
                <UserText>{lines([doc.to.business_name, doc.to.billing_details])}</UserText>
              </div>
            </div>
            <div>
              <div className="muted">{t('invoice.col.issued')}</div>
              <div className="num">{invoice.issue_date}</div>
              <div className="muted">{t('invoice.col.due')}</div>
              <div className="num">{invoice.due_date}</div>
            </div>
          </div>
          <table>
            <thead>
              <tr>
                <th>{t('invoice.col.item')}</th>
                <th style={{ textAlign: 'right' }}>{t('invoice.col.hours')}</th>
                <th style={{ textAlign: 'right' }}>{t('invoice.col.rate')}</th>
                <th style={{ textAlign: 'right' }}>{t('invoice.col.amount')}</th>
              </tr>
            </thead>
            <tbody>
              {(invoice.lines ?? []).map((line, n) => (
                <tr key={n}>
                  <td style={{ whiteSpace: 'pre-line' }}>
                    <UserText lines={3}>{line.description}</UserText>
                  </td>
                  <td className="num" style={{ textAlign: 'right' }}>
                    {formatInvoiceHours(line.seconds)}
                  </td>
                  <td className="num" style={{ textAlign: 'right' }}>
                    {money(line.rate_cents)}
                  </td>
                  <td className="num" style={{ textAlign: 'right' }}>
                    {money(line.amount_cents)}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
          <div className="vm-invoice__totals">
            <div className="row">
              <span style={{ flex: 1 }}>{t('invoice.subtotal')}</span>
              <span className="num">{money(invoice.subtotal_cents)}</span>
            </div>
            {invoice.tax_bp > 0 ? (
              <div className="row">
                <span style={{ flex: 1 }}>{t('invoice.tax', { pct: formatCount(invoice.tax_bp / 100, language) })}</span>
                <span className="num">{money(invoice.tax_cents)}</span>
              </div>
            ) : null}
            <div className="row vm-invoice__grand">
              <span style={{ flex: 1 }}>{t('invoice.totalDue')}</span>
              <span className="num">{money(invoice.total_cents)}</span>
            </div>
          </div>
          {invoice.notes ? (
            <div className="vm-invoice__notes">
              <UserText>{invoice.notes}</UserText>
            </div>
          ) : null}
        </div>
      ) : null}
      {confirmation}
    </div>
  );
}
