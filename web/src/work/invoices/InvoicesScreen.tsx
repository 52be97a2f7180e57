export default function InvoicesScreen() {
  return null;
}
