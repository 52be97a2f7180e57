import { answerWith } from '../../bridge/serviceAnswer';
import { workApi } from '../workApi';

export type InvoiceLine = { description: string; seconds: number; rate_cents: number; amount_cents: number };

export type InvoiceSummary = {
  id: string;
  number: string;
  period_from: string;
  period_to: string;
  due_date: string;
  total_cents: number;
  currency: string;
  status: string;
  paid_at?: string | null;
};

export type InvoiceDocument = InvoiceSummary & {
  issue_date: string;
  user_name?: string;
  user_login?: string;
  user_details?: string;
  lines?: InvoiceLine[];
  subtotal_cents: number;
  tax_bp: number;
  tax_cents: number;
  notes?: string;
};

export type BillTo = { business_name?: string; billing_details?: string };

export type InvoicePreview = {
  lines?: InvoiceLine[];
  seconds: number;
  total_cents: number;
  currency: string;
  available_currencies?: string[];
  missing_rates?: unknown[];
};

export type PreviewRequest = { from: string; to: string; tax_bp: number; currency: string };
export type CreateRequest = PreviewRequest & { issue_date: string; due_date: string; notes: string };

// The invoice requests of one workspace.
export function invoicesApi(businessId: string | null) {
  return {
    list: async () => answerWith(await workApi<{ invoices?: InvoiceSummary[] }>(businessId, 'GET', 'invoices')),
    get: async (id: string) =>
      answerWith(await workApi<{ invoice: InvoiceDocument; to: BillTo }>(businessId, 'GET', `invoices/${id}`)),
    preview: async (request: PreviewRequest) =>
      answerWith(await workApi<InvoicePreview>(businessId, 'POST', 'invoices/preview', { body: request })),
    create: async (request: CreateRequest) =>
      answerWith(await workApi<{ id: string }>(businessId, 'POST', 'invoices', { body: request })),
    submit: (id: string) => workApi<unknown>(businessId, 'PATCH', `invoices/${id}`, { body: { status: 'sent' } }),
    remove: (id: string) => workApi<unknown>(businessId, 'DELETE', `invoices/${id}`),
    saveMyDetails: (text: string | null) =>
      workApi<unknown>(businessId, 'PUT', 'billing-details', { body: { billing_details: text } }),
  };
}

export type InvoicesApi = ReturnType<typeof invoicesApi>;

export function isOverdue(invoice: { status: string; due_date: string }, today: string): boolean {
  return invoice.status === 'sent' && invoice.due_date < today;
}

// Totals per currency in the order the currencies first occur.
export function sumsByCurrency(invoices: InvoiceSummary[]): [string, number][] {
  const sums = new Map<string, number>();
  for (const i of invoices) sums.set(i.currency, (sums.get(i.currency) ?? 0) + (i.total_cents || 0));
  return [...sums];
}
