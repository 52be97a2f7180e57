import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { type FailedAction, type ShownFailure, failureMessage } from '../../bridge/failureMessage';
import { CoinsIcon } from '../../components/icons';
import { announce } from '../../components/LiveRegion';
import { FormDialog, FormField } from '../../components/FormDialog';
import { type BillingMember, type RateRecord, billingApi, utcDay } from '../billingApi';
import { formatMoney } from '../../format/money';
import { centsToText, parseMoneyCents } from '../money';

export const RATE_CURRENCIES = ['UZS', 'USD', 'EUR', 'RUB', 'KZT'] as const;

const FIRST_RATE_START = '2000-01-01';

type Props = {
  businessId: string;
  member: BillingMember;
  currency: string;
  records: RateRecord[];
  onClose: () => void;
  onSaved: () => void;
  onChanged: () => void;
};

// Sets a member's rate from a start date; lists and deletes earlier records.
export function RateDialog({ businessId, member, currency, records, onClose, onSaved, onChanged }: Props) {
  const { t } = useTranslation('tasks');
  const memberCurrency = member.rate_currency || currency;
  const [rateText, setRateText] = useState(centsToText(member.rate_cents));
  const [chosen, setChosen] = useState<string>(
    (RATE_CURRENCIES as readonly string[]).includes(memberCurrency) ? memberCurrency : '',
  );
  const [from, setFrom] = useState(() => (records.length > 0 ? utcDay() : FIRST_RATE_START));
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | ShownFailure>('');

  const run = (call: () => Promise<unknown>, failed: FailedAction, done: () => void) => {
    setBusy(true);
    setError('');
    call()
      .then(() => {
        setBusy(false);
        done();
      })
      .catch((failure: unknown) => {
        setBusy(false);
        setError(failureMessage(t, failed, failure));
      });
  };

  const save = () => {
    if (busy) return;
    const cents = parseMoneyCents(rateText);
    if (cents === null) return setError(t('admin.rates.badMoney'));
    const rate = { user_id: member.id, rate_cents: cents, currency: chosen, effective_from: from };
    run(() => billingApi(businessId).setRate(rate), 'rateSave', onSaved);
  };

  const remove = (record: RateRecord) => {
    if (busy) return;
    run(() => billingApi(businessId).deleteRate(record.id), 'rateDelete', () => {
      announce(t('common:announce.rateDeleted'));
      onChanged();
    });
  };

  return (
    <FormDialog
      icon={<CoinsIcon />}
      title={t('admin.rates.dialogTitle', { name: member.name })}
      onClose={onClose}
      onSubmit={save}
      error={error}
      busy={busy}
      submitLabel={t('admin.rates.save')}
    >
      <div className="vm-billing__row">
        <FormField label={t('admin.rates.hourly', { currency: chosen || memberCurrency })}>
          <input
            value={rateText}
            inputMode="decimal"
            placeholder="25"
            required
            autoFocus
            onChange={(e) => setRateText(e.target.value)}
          />
        </FormField>
        <FormField label={t('admin.rates.currency')}>
          <select value={chosen} required onChange={(e) => setChosen(e.target.value)}>
            {chosen === '' ? (
              <option value="" disabled>
                —
              </option>
            ) : null}
            {RATE_CURRENCIES.map((code) => (
              <option key={code} value={code}>
                {code}
              </option>
            ))}
          </select>
        </FormField>
      </div>
      <FormField label={t('admin.rates.effectiveFrom')}>
        <input type="date" value={from} required onChange={(e) => setFrom(e.target.value)} />
      </FormField>
      <p className="vm-billing__hint">{t('admin.rates.effectiveHint')}</p>
      {records.length > 0 ? (
        <div className="vm-rate-history">
          <div className="vm-access__label">{t('admin.rates.history')}</div>
          {records.map((record) => (
            <div className="vm-billing__history" key={record.id}>
              <span>{t('admin.rates.fromDay', { day: record.effective_from })}</span>
              <span className="num">
                {formatMoney(record.rate_cents, record.currency || currency)}
                {t('admin.rates.perHour')}
              </span>
              <button type="button" className="vm-adminboard__view" disabled={busy} onClick={() => remove(record)}>
                {t('admin.rates.delete')}
              </button>
            </div>
          ))}
        </div>
      ) : null}
    </FormDialog>
  );
}
