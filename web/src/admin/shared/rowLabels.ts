import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';

export type RowLabels = ReturnType<typeof useRowLabels>;

// The texts every roster row shows, looked up once per table and language rather than per row.
export function useRowLabels() {
  const { t, i18n } = useTranslation('screens');
  return useMemo(
    () => ({
      language: i18n.language,
      you: t('admin.you'),
      never: t('admin.never'),
      edit: t('admin.memberEdit'),
      view: t('admin.view'),
      roleAdmin: t('common:nav.Admin'),
      roleOwner: t('admin.roleOwner'),
      roleEmployee: t('admin.roleEmployee'),
    }),
    [t, i18n.language],
  );
}
