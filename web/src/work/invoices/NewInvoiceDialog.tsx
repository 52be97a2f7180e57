import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorText } from '../../bridge/errorText';
import { ReceiptIcon } from '../../components/icons';
import { FormDialog, FormField } from '../../components/FormDialog';
import { daysAhead, firstOfMonth, localDay } from '../dates';
import type { InvoicePreview, InvoicesApi } from './invoicesApi';
import { formatMoney } from '../../format/money';
import { formatInvoiceHours, parseTaxBasisPoints } from './money';
import { UserText } from '../../components/UserText';

type Props = { api: InvoicesApi; defaultCurrency: string; onClose: () => void; onCreated: (id: string) => void };
type Kept = { previewKey: string; periodKey: string; preview: InvoicePreview };

// A draft for a period, previewed by the service as the inputs change.
export function NewInvoiceDialog({ api, defaultCurrency, onClose, onCreated }: Props) {
  const { t } = useTranslation('tasks');
  const [from, setFrom] = useState(firstOfMonth);
  const [to, setTo] = useState(() => localDay());
  const [issued, setIssued] = useState(() => localDay());
  const [due, setDue] = useState(() => daysAhead(14));
  const [taxText, setTaxText] = useState('0');
  const [notes, setNotes] = useState('');
  const [chosen, setChosen] = useState('');
  const [kept, setKept] = useState<Kept | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const asked = useRef('');
  const translate = useRef(t);
  translate.current = t;

  const tax = parseTaxBasisPoints(taxText);
  const periodKey = `${from}/${to}`;
  const previewKey = `${periodKey}/${tax}/${chosen}`;

  useEffect(() => {
    if (!from || !to || to < from || tax === null) return;
    asked.current = previewKey;
    setError('');
    const request = { from, to, tax_bp: tax, currency: chosen };
    api.preview(request).then(
      (preview) => {
        if (asked.current === previewKey) setKept({ previewKey, periodKey, preview });
      },
      (failure) => {
        if (asked.current === previewKey) setError(errorText(failure, translate.current('offline')));
      },
    );
  }, [api, from, to, tax, chosen, periodKey, previewKey]); // the preview key names every input
  useEffect(
    () => () => {
      asked.current = '';
    },
    [],
  );

  const current = kept?.previewKey === previewKey ? kept.preview : null;
  const period = kept?.periodKey === periodKey ? kept.preview : null;
  const shownCurrency = current?.currency || defaultCurrency;
  const lines = current?.lines ?? [];
  const available = period?.available_currencies ?? [];
  const setPeriod = (set: (v: string) => void) => (value: string) => {
    set(value);
    setChosen('');
  };

  const create = async () => {
    if (tax === null) {
      setError(t('invoice.badTax'));
      return;
    }
    if (busy || !current || lines.length === 0) return;
    setBusy(true);
    try {
      const answer = await api.create({
        from,
        to,
        issue_date: issued,
        due_date: due,
        tax_bp: tax,
        notes,
        currency: current.currency,
      });
      onCreated(answer.id);
    } catch (failure) {
      setError(errorText(failure, t('offline')));
      setBusy(false);
    }
  };

  return (
    <FormDialog
      icon={<ReceiptIcon width={22} height={22} />}
      title={t('invoice.new')}
      onClose={onClose}
      onSubmit={() => void create()}
      error={error}
      busy={busy}
      submitLabel={t('invoice.createDraft')}
      submitDisabled={lines.length === 0}
    >
      <div className="vm-task-row2">
        <FormField label={t('invoice.periodFrom')}>
          <input type="date" required value={from} max={to} onChange={(e) => setPeriod(setFrom)(e.target.value)} />
        </FormField>
        <FormField label={t('invoice.periodTo')}>
          <input type="date" required value={to} min={from} onChange={(e) => setPeriod(setTo)(e.target.value)} />
        </FormField>
      </div>
      <div className="vm-task-row2">
        <FormField label={t('invoice.col.issued')}>
          <input type="date" required value={issued} onChange={(e) => setIssued(e.target.value)} />
        </FormField>
        <FormField label={t('invoice.col.due')}>
          <input type="date" required value={due} min={issued} onChange={(e) => setDue(e.target.value)} />
        </FormField>
      </div>
      {available.length > 1 ? (
        <FormField label={t('admin.rates.currency')}>
          <select
            value={chosen || period?.currency || available[0]}
            onChange={(e) => setChosen(e.target.value)}
          >
            {available.map((code) => (
              <option key={code} value={code}>
                {code}
              </option>
            ))}
          </select>
        </FormField>
      ) : null}
      <FormField label={t('invoice.taxPct')}>
        <input value={taxText} placeholder="0" inputMode="decimal" onChange={(e) => setTaxText(e.target.value)} />
      </FormField>
      <FormField label={t('invoice.notes')}>
        <input value={notes} placeholder={t('invoice.notesPlaceholder')} onChange={(e) => setNotes(e.target.value)} />
      </FormField>
      {current && (current.missing_rates?.length ?? 0) > 0 ? (
        <div className="vm-task-notice">{t('invoice.noRate')}</div>
      ) : null}
      {current && lines.length === 0 ? <div className="vm-task-notice">{t('invoice.nothingToBill')}</div> : null}
      {lines.length > 0 ? (
        <table>
          <thead>
            <tr>
              <th>{t('invoice.col.item')}</th>
              <th style={{ textAlign: 'right' }}>{t('invoice.col.hours')}</th>
              <th style={{ textAlign: 'right' }}>{t('invoice.col.amount')}</th>
            </tr>
          </thead>
          <tbody>
            {lines.map((line, n) => (
              <tr key={n}>
                <td>
                  <UserText lines={2}>{line.description}</UserText>
                  <div className="vm-task-sub">
                    {formatMoney(line.rate_cents, shownCurrency)}
                    {t('invoice.perHourShort')}
                  </div>
                </td>
                <td className="num" style={{ textAlign: 'right' }}>
                  {formatInvoiceHours(line.seconds)}
                </td>
                <td className="num" style={{ textAlign: 'right' }}>
                  {formatMoney(line.amount_cents, shownCurrency)}
                </td>
              </tr>
            ))}
            <tr>
              <td>
                <strong>{t('invoice.totalDue')}</strong>
              </td>
              <td className="num" style={{ textAlign: 'right' }}>
                <strong>{formatInvoiceHours(current!.seconds)}</strong>
              </td>
              <td className="num" style={{ textAlign: 'right' }}>
                <strong>{formatMoney(current!.total_cents, shownCurrency)}</strong>
              </td>
            </tr>
          </tbody>
        </table>
      ) : null}
    </FormDialog>
  );
}
