import { useTranslation } from 'react-i18next';
import type { BillingMember } from '../billingApi';

type Props = {
  members: BillingMember[];
  restricted: boolean;
  picked: string[];
  onRestricted: (restricted: boolean) => void;
  onPicked: (picked: string[]) => void;
};

// Who may work on a project: everyone, or the people picked (the owner always may).
export function AccessChooser({ members, restricted, picked, onRestricted, onPicked }: Props) {
  const { t } = useTranslation('tasks');
  const people = members.filter((m) => m.role !== 'owner');
  const toggle = (id: string, on: boolean) =>
    onPicked(on ? [...picked.filter((p) => p !== id), id] : picked.filter((p) => p !== id));

  return (
    <div className="vm-access">
      <div className="vm-access__label" id="vm-access-label">
        {t('admin.projects.access')}
      </div>
      <div className="vm-access__choices" role="radiogroup" aria-labelledby="vm-access-label">
        <Choice
          on={!restricted}
          title={t('admin.projects.accessEveryone')}
          hint={t('admin.projects.accessEveryoneHint')}
          onPick={() => onRestricted(false)}
        />
        <Choice
          on={restricted}
          title={t('admin.projects.accessLimited')}
          hint={t('admin.projects.accessLimitedHint')}
          onPick={() => onRestricted(true)}
        />
      </div>
      {!restricted ? null : people.length === 0 ? (
        <p className="vm-billing__hint">{t('admin.projects.accessNoStaff')}</p>
      ) : (
        <>
          <div className="vm-access__list">
            {people.map((m) => (
              <label className="vm-billing__check" key={m.id}>
                <input type="checkbox" checked={picked.includes(m.id)} onChange={(e) => toggle(m.id, e.target.checked)} />
                <span>
                  {m.name} <span className="muted">{m.login}</span>
                </span>
              </label>
            ))}
          </div>
          {picked.length === 0 ? <p className="vm-billing__hint">{t('admin.projects.accessNoneYet')}</p> : null}
        </>
      )}
    </div>
  );
}

function Choice(p: { on: boolean; title: string; hint: string; onPick: () => void }) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={p.on}
      className={p.on ? 'vm-access__choice vm-access__choice--on' : 'vm-access__choice'}
      onClick={p.onPick}
    >
      <span>
        <strong>{p.title}</strong>
        <span className="vm-billing__hint vm-billing__block">{p.hint}</span>
      </span>
    </button>
  );
}
