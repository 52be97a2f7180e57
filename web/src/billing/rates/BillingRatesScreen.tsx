import { useTranslation } from 'react-i18next';
import { CoinsIcon } from '../../components/icons';
import { type BillingMember, type RateRecord, utcDay } from '../billingApi';
import { screenFailure } from '../failureText';
import { formatMoney } from '../../format/money';
import { CardHead, ScreenAlert, ScreenHead } from '../ScreenHead';
import { useBillingLoad } from '../useBillingLoad';
import { useBusinessScoped } from '../useBusinessScoped';
import { currentRate, ratesNewestFirst } from './currentRate';
import { RateDialog } from './RateDialog';
import { UserText } from '../../components/UserText';
import { ActionsHeader } from '../../components/ActionsHeader';

type Props = { businessId: string; businessName: string };
type Lists = { members: BillingMember[]; rates: RateRecord[]; currency: string };

const DEFAULT_CURRENCY = 'UZS';

// Each person's hourly rate in force today (UTC), with a dialog for the rate history.
export default function BillingRatesScreen({ businessId, businessName }: Props) {
  const { t } = useTranslation('tasks');
  const [dialogFor, setDialogFor] = useBusinessScoped<string>(businessId);
  const { data, loading, failure, reload } = useBillingLoad<Lists>(businessId, async (api) => {
    const [members, rates, settings] = await Promise.all([api.members(utcDay()), api.rates(), api.settings()]);
    return { members, rates, currency: settings.currency };
  });
  const members = data?.members ?? [];
  const rates = data?.rates ?? [];
  const currency = data?.currency || DEFAULT_CURRENCY;
  const withRate = members.filter((m) => typeof m.rate_cents === 'number').length;
  const dialogMember = members.find((m) => m.id === dialogFor);

  return (
    <div className="vm-adminboard vm-billing">
      <ScreenHead
        title={t('admin.rates.title')}
        sub={`${businessName} · ${t('admin.rates.summary', { count: withRate, total: members.length })}`}
      />
      <ScreenAlert text={failure ? screenFailure(failure, t) : null} />
      <div className="vemto-card vm-adminboard__table">
        <CardHead icon={<CoinsIcon />} title={t('admin.rates.card')} />
        {loading && !data ? (
          <p className="muted vm-billing__empty">{t('loading')}</p>
        ) : members.length === 0 ? (
          <p className="muted vm-billing__empty">{t('admin.rates.noPeople')}</p>
        ) : (
          <RateTable members={members} rates={rates} currency={currency} onSet={(m) => setDialogFor(m.id)} />
        )}
      </div>
      <p className="vm-billing__hint">{t('admin.rates.hint')}</p>
      {dialogMember ? (
        <RateDialog
          businessId={businessId}
          member={dialogMember}
          currency={currency}
          records={ratesNewestFirst(rates, dialogMember.id)}
          onClose={() => setDialogFor(null)}
          onSaved={() => {
            setDialogFor(null);
            reload();
          }}
          onChanged={reload}
        />
      ) : null}
    </div>
  );
}

function RateTable(p: {
  members: BillingMember[];
  rates: RateRecord[];
  currency: string;
  onSet: (m: BillingMember) => void;
}) {
  const { t } = useTranslation('tasks');
  const today = utcDay();
  return (
    <table className="vm-tbl">
      <thead>
        <tr>
          <th>{t('admin.rates.col.person')}</th>
          <th>{t('admin.rates.col.role')}</th>
          <th className="r">{t('admin.rates.col.current')}</th>
          <th className="r">{t('admin.rates.col.since')}</th>
          <ActionsHeader />
        </tr>
      </thead>
      <tbody>
        {p.members.map((m) => {
          const current = currentRate(p.rates, m.id, today);
          return (
            <tr key={m.id}>
              <td className="vm-billing__name" title={m.login}>
                <UserText lines={2}>{m.name}</UserText>
              </td>
              <td>
                <span className="pill">{roleText(m.role, t)}</span>
              </td>
              <td className="r num">
                {typeof m.rate_cents === 'number' ? (
                  `${formatMoney(m.rate_cents, m.rate_currency || current?.currency || p.currency)}${t('admin.rates.perHour')}`
                ) : (
                  <span className="pill pill-warn">{t('admin.rates.noRate')}</span>
                )}
              </td>
              <td className="r muted num">{current?.effective_from ?? '—'}</td>
              <td className="r">
                <button
                  type="button"
                  className="vm-adminboard__view"
                  aria-label={t('admin.rates.setRateFor', { name: m.name })}
                  onClick={() => p.onSet(m)}
                >
                  {t('admin.rates.setRate')}
                </button>
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}

function roleText(role: string, t: ReturnType<typeof useTranslation<'tasks'>>['t']): string {
  if (role === 'admin') return t('common:nav.Admin');
  if (role === 'owner') return t('tasks:admin.rates.roleOwner');
  return t('tasks:admin.rates.roleEmployee');
}
