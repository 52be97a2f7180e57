import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { FolderIcon } from '../../components/icons';
import { FormDialog, FormField } from '../../components/FormDialog';
import { type BillingMember, type Project, billingApi } from '../billingApi';
import { dialogFailure } from '../failureText';
import { centsToText, parseMoneyCents } from '../money';
import { AccessChooser } from './AccessChooser';

type Props = {
  businessId: string;
  project: Project | null;
  currency: string;
  members: BillingMember[];
  onClose: () => void;
  onSaved: () => void;
};

// Adds or edits a project: name, rate and whether it overrides, billable, who may work on it.
export function ProjectDialog({ businessId, project, currency, members, onClose, onSaved }: Props) {
  const { t } = useTranslation('tasks');
  const [name, setName] = useState(project?.name ?? '');
  const [rateText, setRateText] = useState(centsToText(project?.rate_cents));
  const [override, setOverride] = useState(project?.rate_overrides_members ?? false);
  const [billable, setBillable] = useState(project?.billable ?? true);
  const [archived, setArchived] = useState(project?.archived ?? false);
  const [restricted, setRestricted] = useState(project?.restricted ?? false);
  const [picked, setPicked] = useState<string[]>(project?.member_ids ?? []);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const hasRate = rateText.trim() !== '';

  const save = () => {
    if (busy) return;
    if (name.trim() === '') return setError(t('admin.projects.needName'));
    const rate = hasRate ? parseMoneyCents(rateText) : null;
    if (hasRate && rate === null) return setError(t('admin.projects.badRate'));
    const body: Project = {
      ...(project?.id ? { id: project.id } : {}),
      name,
      billable,
      rate_cents: rate,
      rate_overrides_members: rate !== null && override,
      archived,
      restricted,
      member_ids: picked,
    };
    setBusy(true);
    setError('');
    billingApi(businessId)
      .saveProject(body)
      .then(onSaved)
      .catch((failure: unknown) => {
        setError(dialogFailure(failure, t));
        setBusy(false);
      });
  };

  return (
    <FormDialog
      icon={<FolderIcon />}
      title={project ? t('admin.projects.editProject') : t('admin.projects.newProject')}
      onClose={onClose}
      onSubmit={save}
      error={error}
      busy={busy}
      submitLabel={t('save')}
    >
      <FormField label={t('admin.projects.col.name')}>
        <input value={name} autoFocus maxLength={500} onChange={(e) => setName(e.target.value)} />
      </FormField>
      <FormField label={t('admin.projects.rate', { currency })}>
        <input
          value={rateText}
          inputMode="decimal"
          placeholder={t('admin.projects.ratePlaceholder')}
          onChange={(e) => setRateText(e.target.value)}
        />
      </FormField>
      {hasRate ? (
        <Tick
          label={t('admin.projects.rateOverride')}
          hint={t('admin.projects.rateOverrideHint')}
          on={override}
          onChange={setOverride}
        />
      ) : null}
      <Tick label={t('admin.projects.billable')} on={billable} onChange={setBillable} />
      <AccessChooser
        members={members}
        restricted={restricted}
        picked={picked}
        onRestricted={setRestricted}
        onPicked={setPicked}
      />
      {project ? <Tick label={t('admin.projects.archived')} on={archived} onChange={setArchived} /> : null}
    </FormDialog>
  );
}

export function Tick(p: { label: string; hint?: string; on: boolean; onChange: (on: boolean) => void }) {
  return (
    <label className="vm-billing__check">
      <input type="checkbox" checked={p.on} onChange={(e) => p.onChange(e.target.checked)} />
      <span>
        <span>{p.label}</span>
        {p.hint ? <span className="vm-billing__hint"> {p.hint}</span> : null}
      </span>
    </label>
  );
}
